#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "engine/net/HttpRequest.h"
#include "platform/aws/AwsCredentials.h"

namespace zv {

/// Signs HTTP requests for one AWS service in one region with Signature Version 4: the canonical
/// request, the string to sign, the derived signing key and the Authorization header. Each step
/// is public so that it can be checked against published examples.
class SigV4Signer {
  public:
    SigV4Signer(AwsCredentials credentials, std::string region, std::string service);

    /// The canonical request: method, canonical URI (the path encoded once more, '/' kept),
    /// sorted canonical query, the signed headers as "name:value" lines (names lower-case,
    /// values trimmed, runs of blanks made one), the signed header list and the hex SHA-256 of
    /// the body. Headers that are never signed (user-agent, connection, ...) are left out.
    static std::string CanonicalRequest(std::string_view method, std::string_view path,
                                        std::string_view query, const HttpHeaders& headers,
                                        std::string_view body);
    /// The signed header names, lower-case, sorted, joined with ';'.
    static std::string SignedHeaders(const HttpHeaders& headers);

    /// "yyyymmdd/region/service/aws4_request" for an X-Amz-Date stamp.
    std::string Scope(std::string_view amzDate) const;
    /// "AWS4-HMAC-SHA256", the stamp, the scope and the hex hash of the canonical request.
    std::string StringToSign(std::string_view amzDate, std::string_view canonicalRequest) const;
    /// The raw 32-byte key derived from the secret for a day ("yyyymmdd"), region and service.
    static std::string SigningKey(std::string_view secret, std::string_view date,
                                  std::string_view region, std::string_view service);
    /// The whole Authorization header value for a request whose headers already hold
    /// X-Amz-Date (and X-Amz-Security-Token for temporary credentials) and Host.
    std::string Authorization(std::string_view amzDate, std::string_view method,
                              std::string_view path, std::string_view query,
                              const HttpHeaders& headers, std::string_view body) const;

    /// Signs a request to be sent: adds Host (from the URL, unless present), X-Amz-Date,
    /// X-Amz-Security-Token when the credentials carry one, and Authorization.
    void Sign(HttpRequestOptions& request, std::string_view amzDate) const;

    /// The X-Amz-Date stamp of a moment: "YYYYMMDDTHHMMSSZ" in UTC.
    static std::string AmzDate(std::chrono::system_clock::time_point when);

    /// Lower-case hex of bytes.
    static std::string Hex(std::string_view bytes);
    static std::string Sha256Hex(std::string_view data);
    /// Raw HMAC-SHA256 of `data` under `key`.
    static std::string HmacSha256(std::string_view key, std::string_view data);

  private:
    AwsCredentials credentials_;
    std::string region_;
    std::string service_;
};

}  // namespace zv
