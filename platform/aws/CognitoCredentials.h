#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/aws/AwsCredentials.h"

namespace zv {

class HttpRequest;

/// The outcome of asking for credentials.
struct CognitoCredentialsResult {
    bool ok = false;
    /// The service's error name ("NotAuthorizedException"); empty for network failures.
    std::string error;
    /// What went wrong, readable; empty on success.
    std::string message;
    AwsCredentials credentials;
    std::string identityId;
};

/// Temporary AWS credentials of an identity pool, for the logins added to it. The identity id
/// (GetId) and the credentials (GetCredentialsForIdentity) are fetched when first asked for,
/// kept in memory, and fetched again from a few minutes before they expire. Both calls are
/// public (unsigned) ones. Callbacks run on the main thread, from HttpClient::Step; without an
/// HTTP client they run at once with a failure.
class CognitoCredentials {
  public:
    using Callback = std::function<void(const CognitoCredentialsResult&)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// The Logins key of Facebook access tokens.
    static constexpr const char* kFacebookProvider = "graph.facebook.com";
    /// The latest expiry accepted (epoch seconds, the start of 2200): later dates do not fit the
    /// clock.
    static constexpr double kLatestExpiration = 7258118400;
    /// Credentials are refreshed when they have less than this left.
    static constexpr std::chrono::seconds kRefreshMargin{300};

    /// `endpoint` is the service's base URL ("https://cognito-identity.us-east-1.amazonaws.com").
    CognitoCredentials(std::string identityPoolId, std::string region, std::string endpoint);
    /// Pool, region and endpoint from the settings ("aws.identity_pool_id", "aws.region",
    /// "aws.cognito_identity_url").
    static std::unique_ptr<CognitoCredentials> FromSettings();
    /// Cancels what is in flight; waiting callbacks are dropped.
    ~CognitoCredentials();
    CognitoCredentials(const CognitoCredentials&) = delete;
    CognitoCredentials& operator=(const CognitoCredentials&) = delete;

    /// Adds (or replaces) a login, such as {kFacebookProvider, token}. Credentials made without
    /// it are dropped so that the next request carries it.
    void AddLogin(const std::string& provider, const std::string& token);
    void RemoveLogin(const std::string& provider);
    /// Forgets the identity id and the credentials; the next request asks for a new identity.
    void ClearIdentityCache();

    /// Calls `cb` with credentials that are good for at least kRefreshMargin, fetching them
    /// when needed. Callers that ask while a fetch is under way share its answer.
    void GetCredentials(Callback cb);

    /// The identity id, empty until GetId answered.
    const std::string& IdentityId() const { return identityId_; }
    const std::string& IdentityPoolId() const { return poolId_; }
    const std::string& Region() const { return region_; }
    /// Held credentials that need no refresh yet.
    bool HasFreshCredentials() const;
    /// When the held credentials expire (the epoch when there are none).
    std::chrono::system_clock::time_point Expiration() const { return expiration_; }
    /// Replaces the wall clock (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

  private:
    std::chrono::system_clock::time_point Now() const;
    void Call(
        const std::string& op, const std::string& body,
        std::function<void(long, const std::string&, const std::string&, const std::string&)> done);
    void FetchId();
    void FetchCredentials();
    void Finish(const CognitoCredentialsResult& result);
    void StartOver();
    std::string LoginsJson() const;

    std::string poolId_;
    std::string region_;
    std::string endpoint_;
    Clock clock_;
    std::map<std::string, std::string> logins_;
    std::string identityId_;
    AwsCredentials credentials_;
    std::chrono::system_clock::time_point expiration_{};
    std::vector<Callback> waiting_;
    std::shared_ptr<HttpRequest> request_;
    // Bumped whenever what was asked for changes, so that a late answer to an older question is
    // dropped.
    unsigned generation_ = 0;
};

}  // namespace zv
