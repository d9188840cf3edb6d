/*
 * Adds the headers of AWS Signature Version 4 to an outgoing request. Sign splits the URL, fills
 * in the headers the signature needs and asks Authorization for the last one. Authorization
 * reduces the request to a canonical text, hashes that into the string to sign, derives a key for
 * the day, region and service, and writes the resulting HMAC in hex. The service repeats these
 * steps on what it receives, so the normalisation here has to match its rules byte for byte.
 * Signing must be the last change made to a request.
 */
#include "platform/aws/SigV4Signer.h"

#include "engine/net/Url.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Headers that proxies and transports may rewrite; signing them would break the signature.
constexpr std::string_view kUnsigned[] = {"connection",
                                          "expect",
                                          "keep-alive",
                                          "proxy-authenticate",
                                          "proxy-authorization",
                                          "te",
                                          "trailer",
                                          "transfer-encoding",
                                          "upgrade",
                                          "user-agent",
                                          "x-amzn-trace-id",
                                          "authorization"};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Compares exactly against a lower-case list, so the name must be lowered before it is passed in.
bool Signed(const std::string& lowerName) {
    return std::find(std::begin(kUnsigned), std::end(kUnsigned), lowerName) == std::end(kUnsigned);
}

// Trims the value and makes every run of blanks one space.
std::string CanonicalValue(std::string_view v) {
    std::string out;
    // A blank is only remembered here and written once another character follows, which drops
    // leading and trailing blanks: "  a \t b " becomes "a b".
    bool blank = false;
    for (char c : v) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Rebuilds the query in its signed form: "b=2&a=1&c" becomes "a=1&b=2&c=". Empty parts, as in
// "a=1&&b=2", vanish, and a key without '=' gets an empty value.
std::string CanonicalQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // After a trailing '&' start equals the size, which gives one last empty part; start then
    // passes the size and the loop ends.
    while (!query.empty() && start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view part = query.substr(start, end - start);
        if (!part.empty()) {
            // Only the first '=' separates key from value; later ones belong to the value.
            size_t eq = part.find('=');
            std::string key(part.substr(0, eq));
            std::string value =
                eq == std::string_view::npos ? "" : std::string(part.substr(eq + 1));
            // Decoding before encoding brings raw and already escaped input to the same form, so
            // nothing is escaped twice.
            pairs.emplace_back(UrlEncode(UrlDecode(key)), UrlEncode(UrlDecode(value)));
        }
        start = end + 1;
    }
    // Sorted after encoding, by key and then by value, because the signature is defined over the
    // order of the encoded text.
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const auto& [k, v] : pairs) {
        if (!out.empty()) out += '&';
        out += k + "=" + v;
    }
    return out;
}

// Lower-cased names with canonical values, sorted by name; repeated names join with ','.
std::vector<std::pair<std::string, std::string>> CanonicalHeaders(const HttpHeaders& headers) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : headers) {
        // Trimmed and lowered first, so that the Signed check and the search for an earlier header
        // of the same name both work on the final form.
        std::string lower = Lower(CanonicalValue(name));
        if (!Signed(lower)) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](auto& p) { return p.first == lower; });
        if (it != out.end()) {
            // Values join in the order of the request: "X-A: 1" and "x-a: 2" give "x-a" with
            // "1,2".
            it->second += "," + CanonicalValue(value);
        } else {
            out.emplace_back(lower, CanonicalValue(value));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

SigV4Signer::SigV4Signer(AwsCredentials credentials, std::string region, std::string service)
    : credentials_(std::move(credentials)),
      region_(std::move(region)),
      service_(std::move(service)) {}

std::string SigV4Signer::Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading each byte as unsigned keeps both digit indexes within 0 to 15; the byte 0xAF gives
    // "af".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string SigV4Signer::Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// Returns the raw digest, not hex, because SigningKey feeds it back in as the next key. The string
// is built with an explicit length since the bytes may include zeros.
std::string SigV4Signer::HmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
    return std::string(reinterpret_cast<const char*>(out), len);
}

// Goes through CanonicalHeaders, as CanonicalRequest does, so the list of names cannot drift from
// the header lines that are signed.
std::string SigV4Signer::SignedHeaders(const HttpHeaders& headers) {
    std::string out;
    for (const auto& [name, value] : CanonicalHeaders(headers)) {
        if (!out.empty()) out += ';';
        out += name;
    }
    return out;
}

std::string SigV4Signer::CanonicalRequest(std::string_view method, std::string_view path,
                                          std::string_view query, const HttpHeaders& headers,
                                          std::string_view body) {
    std::string out(method);
    out += '\n';
    // A URL without a path is signed as "/". Otherwise the path is encoded again as it stands in
    // the URL, so "%20" is signed as "%2520".
    out += path.empty() ? "/" : UrlEncode(path, true);
    out += '\n';
    out += CanonicalQuery(query);
    out += '\n';
    for (const auto& [name, value] : CanonicalHeaders(headers))
        out += name + ":" + value + "\n";
    // Each header line already ends in a newline, so this one makes the blank line that must
    // separate the headers from the list of their names.
    out += '\n';
    out += SignedHeaders(headers);
    out += '\n';
    out += Sha256Hex(body);
    return out;
}

// The first eight characters of the stamp are the day, the same cut Authorization uses for the
// key; the two must agree.
std::string SigV4Signer::Scope(std::string_view amzDate) const {
    return std::string(amzDate.substr(0, 8)) + "/" + region_ + "/" + service_ + "/aws4_request";
}

std::string SigV4Signer::StringToSign(std::string_view amzDate,
                                      std::string_view canonicalRequest) const {
    return "AWS4-HMAC-SHA256\n" + std::string(amzDate) + "\n" + Scope(amzDate) + "\n" +
           Sha256Hex(canonicalRequest);
}

// Each HMAC is the key of the next, in the fixed order day, region, service, terminator. The key
// is thus bound to one day, region and service, and swapping two steps would give a different key.
std::string SigV4Signer::SigningKey(std::string_view secret, std::string_view date,
                                    std::string_view region, std::string_view service) {
    std::string key = HmacSha256("AWS4" + std::string(secret), date);
    key = HmacSha256(key, region);
    key = HmacSha256(key, service);
    return HmacSha256(key, "aws4_request");
}

std::string SigV4Signer::Authorization(std::string_view amzDate, std::string_view method,
                                       std::string_view path, std::string_view query,
                                       const HttpHeaders& headers, std::string_view body) const {
    // The headers must be complete at this point: what is missing here is neither in the canonical
    // text nor in the SignedHeaders list.
    std::string canonical = CanonicalRequest(method, path, query, headers, body);
    std::string key = SigningKey(credentials_.secretKey, amzDate.substr(0, 8), region_, service_);
    std::string signature = Hex(HmacSha256(key, StringToSign(amzDate, canonical)));
    return "AWS4-HMAC-SHA256 Credential=" + credentials_.accessKeyId + "/" + Scope(amzDate) +
           ", SignedHeaders=" + SignedHeaders(headers) + ", Signature=" + signature;
}

void SigV4Signer::Sign(HttpRequestOptions& request, std::string_view amzDate) const {
    // scheme://[user@]host[:port]/path?query#fragment
    std::string_view url = request.url;
    size_t scheme = url.find("://");
    std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
    size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view tail = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
    // The fragment is cut before the query is looked for, as it is not part of what a client sends
    // and a '?' inside it must not count.
    tail = tail.substr(0, tail.find('#'));
    size_t q = tail.find('?');
    std::string_view path = tail.substr(0, q);
    std::string_view query = q == std::string_view::npos ? "" : tail.substr(q + 1);

    // Header names are matched without regard to case; name itself has to be given in lower case.
    auto has = [&](std::string_view name) {
        return std::any_of(request.headers.begin(), request.headers.end(),
                           [&](const auto& h) { return Lower(h.first) == name; });
    };
    // These headers go in before Authorization is computed so that they are signed too. One
    // already set by the caller is kept and not doubled.
    if (!has("host")) request.headers.emplace_back("Host", std::string(authority));
    if (!has("x-amz-date")) request.headers.emplace_back("X-Amz-Date", std::string(amzDate));
    if (!credentials_.sessionToken.empty() && !has("x-amz-security-token"))
        request.headers.emplace_back("X-Amz-Security-Token", credentials_.sessionToken);

    const char* method = "GET";
    switch (request.method) {
        case HttpMethod::Get:
            method = "GET";
            break;
        case HttpMethod::Post:
            method = "POST";
            break;
        case HttpMethod::Put:
            method = "PUT";
            break;
        case HttpMethod::Delete:
            method = "DELETE";
            break;
    }
    // Computed over the headers as they are before this one is appended; a signature cannot cover
    // itself.
    request.headers.emplace_back("Authorization", Authorization(amzDate, method, path, query,
                                                                request.headers, request.body));
}

// Formats in UTC with gmtime_r, which writes into a local tm and so shares no static buffer
// between threads. The result has 16 characters, which fit the buffer with the closing zero.
std::string SigV4Signer::AmzDate(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[20];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace zv
