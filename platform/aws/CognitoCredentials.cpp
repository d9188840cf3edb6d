/*
 * Gets temporary AWS credentials in two chained calls, first the identity id and then the keys for
 * it, and keeps both in memory. Callers queue in waiting_ while one request runs, and Finish
 * answers them all with the same result. Changing the logins or clearing the identity drops the
 * held keys, cancels the request and starts the chain again if anyone is waiting. The generation
 * number ties each answer to the question it was sent for, so an outdated one is ignored.
 */
#include "platform/aws/CognitoCredentials.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "platform/aws/AwsServiceError.h"
#include "platform/json/JsonFields.h"

namespace zv {

CognitoCredentials::CognitoCredentials(std::string identityPoolId, std::string region,
                                       std::string endpoint)
    : poolId_(std::move(identityPoolId)),
      region_(std::move(region)),
      endpoint_(std::move(endpoint)) {
    // The stored endpoint ends in exactly the slash it was given or the one added here; an empty
    // one becomes "/".
    if (endpoint_.empty() || endpoint_.back() != '/') endpoint_ += '/';
}

std::unique_ptr<CognitoCredentials> CognitoCredentials::FromSettings() {
    const Settings& s = Settings::Get();
    return std::make_unique<CognitoCredentials>(s.String("aws.identity_pool_id"),
                                                s.String("aws.region"),
                                                s.String("aws.cognito_identity_url"));
}

CognitoCredentials::~CognitoCredentials() {
    // The request's callback captures this, so it must not run once the object is gone.
    if (request_) request_->Cancel();
}

std::chrono::system_clock::time_point CognitoCredentials::Now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

bool CognitoCredentials::HasFreshCredentials() const {
    // The comparison is strict: keys that expire at 12:00:00 count as fresh at 11:54:59 but no
    // longer at 11:55:00.
    return !credentials_.empty() && Now() + kRefreshMargin < expiration_;
}

void CognitoCredentials::AddLogin(const std::string& provider, const std::string& token) {
    auto it = logins_.find(provider);
    // Adding the same token again keeps the held credentials and leaves a running fetch alone.
    if (it != logins_.end() && it->second == token) return;
    logins_[provider] = token;
    StartOver();
}

void CognitoCredentials::RemoveLogin(const std::string& provider) {
    if (logins_.erase(provider) == 0) return;
    StartOver();
}

void CognitoCredentials::ClearIdentityCache() {
    // Must come before StartOver, which may call FetchId at once; with the old id still set, that
    // would skip GetId.
    identityId_.clear();
    StartOver();
}

// What was asked for changed: held credentials are dropped, and a fetch under way is sent
// again for the callers waiting on it (its late answer would be for the old question).
void CognitoCredentials::StartOver() {
    credentials_ = {};
    expiration_ = {};
    // Raised before the cancel, so whatever the old request still reports carries an outdated
    // number and is dropped.
    ++generation_;
    if (request_) {
        request_->Cancel();
        request_.reset();
        // With nobody waiting no request is sent; the next GetCredentials starts one.
        if (!waiting_.empty()) FetchId();
    }
}

std::string CognitoCredentials::LoginsJson() const {
    // Starts as an object so that having no logins gives "{}" and not "null".
    nlohmann::json logins = nlohmann::json::object();
    for (const auto& [provider, token] : logins_)
        logins[provider] = token;
    return logins.dump();
}

void CognitoCredentials::GetCredentials(Callback cb) {
    if (HasFreshCredentials()) {
        CognitoCredentialsResult result;
        result.ok = true;
        result.credentials = credentials_;
        result.identityId = identityId_;
        if (cb) cb(result);
        return;
    }
    // Queued before the fetch starts, because without an HTTP client FetchId reaches Finish before
    // it returns, and the callback must already be in the list.
    waiting_.push_back(std::move(cb));
    if (request_) return;  // a fetch is under way; it answers everyone
    FetchId();
}

// Sends one operation and passes done the status, the body, the error type header and the
// transport error, which is empty when the request went well. Without a client, done is not called
// and the waiting callers get the failure directly.
void CognitoCredentials::Call(
    const std::string& op, const std::string& body,
    std::function<void(long, const std::string&, const std::string&, const std::string&)> done) {
    HttpClient* http = HttpClient::Current();
    if (!http) {
        CognitoCredentialsResult offline;
        offline.message = "no network";
        Finish(offline);
        return;
    }
    // GetId and GetCredentialsForIdentity are public calls: they are not signed.
    HttpRequestOptions options;
    options.method = HttpMethod::Post;
    options.url = endpoint_;
    options.body = body;
    options.headers = {{"Content-Type", "application/x-amz-json-1.1"},
                       {"X-Amz-Target", "AWSCognitoIdentityService." + op}};
    unsigned generation = generation_;
    request_ = http->Send(std::move(options), [this, generation, done](const HttpRequest& r) {
        if (generation != generation_) return;
        // Cleared before done runs, since done may send the next call and store it in request_;
        // clearing afterwards would lose that one.
        request_.reset();
        done(r.status(), r.body(), r.header("x-amzn-ErrorType"), r.ok() ? "" : r.error());
    });
}

namespace {

CognitoCredentialsResult Failure(long status, const std::string& body, const std::string& errorType,
                                 const std::string& transport) {
    CognitoCredentialsResult result;
    // A transport error leaves the error name empty, which lets callers tell it from a refusal by
    // the service.
    if (!transport.empty()) {
        result.message = transport;
        return result;
    }
    AwsServiceError e = AwsServiceError::Parse(status, errorType, body);
    result.error = e.name;
    result.message = e.message;
    return result;
}

}  // namespace

void CognitoCredentials::FetchId() {
    // A known identity goes straight to the second call, so refreshing expired keys takes one
    // request instead of two.
    if (!identityId_.empty()) {
        FetchCredentials();
        return;
    }
    // dump() adds the quotes and escapes the pool id, so it can be joined into the JSON text as it
    // is.
    std::string body = "{\"IdentityPoolId\":" + nlohmann::json(poolId_).dump() +
                       ",\"Logins\":" + LoginsJson() + "}";
    Call("GetId", body,
         [this](long status, const std::string& text, const std::string& type,
                const std::string& transport) {
             // Some stand-ins answer with another content type; the body decides.
             nlohmann::json j = JsonFields::Parse(text);
             std::optional<std::string> id;
             if (transport.empty() && status == 200 && j.is_object())
                 id = JsonFields(j, "Cognito GetId").String("IdentityId", JsonFields::Required);
             if (id && !id->empty()) {
                 identityId_ = *id;
                 FetchCredentials();
                 return;
             }
             CognitoCredentialsResult failed = Failure(status, text, type, transport);
             if (failed.message.empty()) failed.message = "GetId answered without an IdentityId";
             Log::Print("Cognito: GetId failed: " + failed.message);
             Finish(failed);
         });
}

void CognitoCredentials::FetchCredentials() {
    std::string body = "{\"IdentityId\":" + nlohmann::json(identityId_).dump() +
                       ",\"Logins\":" + LoginsJson() + "}";
    Call("GetCredentialsForIdentity", body,
         [this](long status, const std::string& text, const std::string& type,
                const std::string& transport) {
             nlohmann::json j = JsonFields::Parse(text);
             if (transport.empty() && status == 200 && j.is_object()) {
                 JsonFields answer(j, "Cognito credentials");
                 JsonFields c = answer.Object("Credentials", JsonFields::Required);
                 auto key = c.String("AccessKeyId", JsonFields::Required);
                 auto secret = c.String("SecretKey", JsonFields::Required);
                 auto session = c.String("SessionToken");
                 // Epoch seconds; a date past kLatestExpiration would overflow the clock's type.
                 auto expires = c.Number("Expiration", 0, kLatestExpiration, JsonFields::Required);
                 // The members are written only when both keys and the expiry are usable, so a
                 // partial answer changes nothing. The session token may be absent.
                 if (key && !key->empty() && secret && !secret->empty() && expires) {
                     credentials_.accessKeyId = *key;
                     credentials_.secretKey = *secret;
                     credentials_.sessionToken = session.value_or("");
                     // Whole seconds, rounded down, so the stored expiry is never later than the
                     // one given: 1700000000.7 becomes 1700000000.
                     expiration_ = std::chrono::system_clock::time_point(
                         std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::duration<double>(std::floor(*expires))));
                     // The id named in the answer replaces the one sent, and later fetches use it.
                     if (auto id = answer.String("IdentityId"); id && !id->empty())
                         identityId_ = *id;
                     CognitoCredentialsResult ok;
                     ok.ok = true;
                     ok.credentials = credentials_;
                     ok.identityId = identityId_;
                     // The members are already set, so a callback that asks again can be served
                     // from memory.
                     Finish(ok);
                     return;
                 }
             }
             CognitoCredentialsResult failed = Failure(status, text, type, transport);
             // An answer with status 200 but no usable keys is a failure as well, and gets this
             // message in place of the general HTTP one.
             if (transport.empty() && status == 200)
                 failed.message = "GetCredentialsForIdentity answered without credentials";
             Log::Print("Cognito: GetCredentialsForIdentity failed: " + failed.message);
             Finish(failed);
         });
}

void CognitoCredentials::Finish(const CognitoCredentialsResult& result) {
    // The list is moved out first, because a callback may call GetCredentials and add to waiting_
    // while this loop runs; such a caller belongs to the next fetch.
    std::vector<Callback> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& cb : waiting)
        if (cb) cb(result);
}

}  // namespace zv
