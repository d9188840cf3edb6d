/*
 * Turns dataset operations into signed HTTP requests and their answers into CognitoSyncResult. A
 * request first waits in WithCredentials(), then Send() builds, signs and sends it, and
 * ParseAnswer() reads the reply for the callback. Datasets are created on demand and live as long
 * as the client, sharing its store. Since they and the pending callbacks point back into the
 * client, the destructor cancels requests and clears the alive_ flag.
 */
#include "platform/aws/CognitoSyncClient.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/app/Paths.h"
#include "engine/app/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "platform/aws/AwsServiceError.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/aws/SigV4Signer.h"
#include "platform/json/JsonFields.h"

namespace zv {

CognitoSyncClient::CognitoSyncClient(CognitoCredentials& credentials, std::string region,
                                     std::string endpoint, const std::string& storePath)
    : credentials_(credentials),
      region_(std::move(region)),
      endpoint_(std::move(endpoint)),
      storage_(storePath) {
    // DatasetPath() begins with a slash, so a trailing one here would double it in the URL.
    while (!endpoint_.empty() && endpoint_.back() == '/')
        endpoint_.pop_back();
}

std::unique_ptr<CognitoSyncClient> CognitoSyncClient::FromSettings(
    CognitoCredentials& credentials) {
    const Settings& s = Settings::Get();
    return std::make_unique<CognitoSyncClient>(credentials, s.String("aws.region"),
                                               s.String("aws.cognito_sync_url"),
                                               Paths::DataDir() + "/cognito-sync.db");
}

// The flag is cleared before anything is cancelled or destroyed. A credentials callback holds only
// a weak pointer to it, and that pointer does not expire until the members go.
CognitoSyncClient::~CognitoSyncClient() {
    *alive_ = false;
    for (auto& r : inFlight_)
        r->Cancel();
}

CognitoDataset& CognitoSyncClient::OpenOrCreateDataset(const std::string& name) {
    // The same name gives the same object each time, so its syncing state and handlers are shared.
    // The map holds pointers, and references handed out stay valid as more datasets are added.
    auto& slot = datasets_[name];
    if (!slot) slot = std::make_unique<CognitoDataset>(*this, name);
    return *slot;
}

// Call it only once credentials have arrived, as the identity id is part of the path. Each part is
// encoded so that a slash or colon in it cannot change the path's structure.
std::string CognitoSyncClient::DatasetPath(const std::string& dataset) const {
    return "/identitypools/" + UrlEncode(credentials_.IdentityPoolId()) + "/identities/" +
           UrlEncode(credentials_.IdentityId()) + "/datasets/" + UrlEncode(dataset);
}

CognitoSyncResult CognitoSyncClient::ParseAnswer(long status, const std::string& errorTypeHeader,
                                                 const std::string& body,
                                                 const std::string& transportError) {
    CognitoSyncResult result;
    result.status = status;
    // A transport error settles the outcome before status and body are looked at; the error name
    // stays empty, so Push() does not take it for a conflict.
    if (!transportError.empty()) {
        result.message = transportError;
        return result;
    }
    nlohmann::json json = JsonFields::Parse(body);
    if (status >= 200 && status < 300 && json.is_object()) {
        // Some answers come wrapped in an {"Output": {...}} envelope.
        if (json.contains("Output") && json["Output"].is_object()) json = json["Output"];
        result.ok = true;
        result.body = std::move(json);
        return result;
    }
    // A 2xx answer whose body is not a JSON object ends up here too.
    AwsServiceError e = AwsServiceError::Parse(status, errorTypeHeader, body);
    result.error = e.name;
    // Push() decides on a retry by this name, so a bare 409 has to carry it as well.
    if (result.error.empty() && status == 409) result.error = "ResourceConflictException";
    result.message = e.message;
    return result;
}

void CognitoSyncClient::Send(const AwsCredentials& credentials, HttpMethod method,
                             const std::string& pathTail, const std::string& query,
                             std::string body, Callback cb) {
    HttpClient* http = HttpClient::Current();
    if (!http) {
        CognitoSyncResult offline;
        offline.message = "no network";
        // Here the callback runs before Send() returns, not later as with a real request.
        cb(offline);
        return;
    }
    HttpRequestOptions options;
    options.method = method;
    options.url = endpoint_ + pathTail + (query.empty() ? "" : "?" + query);
    options.body = std::move(body);
    if (method == HttpMethod::Post) options.headers = {{"Content-Type", "application/json"}};
    // Signing comes last because the signature covers the method, URL, headers and body; changing
    // any signed part afterwards would make the service reject the request.
    SigV4Signer(credentials, region_, "cognito-sync")
        .Sign(options, SigV4Signer::AmzDate(std::chrono::system_clock::now()));
    // Finished requests are cleared out whenever a new one is sent, which keeps the list from
    // growing over a long session.
    std::erase_if(inFlight_, [](auto& r) { return r->done(); });
    inFlight_.push_back(http->Send(std::move(options), [cb](const HttpRequest& r) {
        // An empty transport error makes ParseAnswer() judge by status and body.
        cb(ParseAnswer(r.status(), r.header("x-amzn-ErrorType"), r.body(),
                       r.ok() ? "" : r.error()));
    }));
}

void CognitoSyncClient::WithCredentials(Callback cb,
                                        std::function<void(const AwsCredentials&, Callback)> then) {
    // The path needs the identity id, which is known only once the credentials are there.
    std::weak_ptr<bool> alive = alive_;
    credentials_.GetCredentials(
        [alive, cb = std::move(cb), then = std::move(then)](const CognitoCredentialsResult& c) {
            // Checked before either callback: `then` uses the client, and `cb` may use a dataset
            // that the client owns.
            if (alive.expired() || !*alive.lock()) return;
            if (!c.ok) {
                CognitoSyncResult failed;
                failed.error = c.error;
                failed.message = "no credentials: " + c.message;
                cb(failed);
                return;
            }
            then(c.credentials, cb);
        });
}

void CognitoSyncClient::ListRecords(const std::string& dataset, int64_t lastSyncCount,
                                    const std::string& nextToken, Callback cb) {
    std::string query = "lastSyncCount=" + std::to_string(lastSyncCount) +
                        "&maxResults=" + std::to_string(CognitoDataset::kPageSize);
    // The first page has no token, and the parameter is then left out altogether.
    if (!nextToken.empty()) query += "&nextToken=" + UrlEncode(nextToken);
    WithCredentials(std::move(cb), [this, dataset, query](const AwsCredentials& c, Callback cb) {
        Send(c, HttpMethod::Get, DatasetPath(dataset) + "/records", query, "", std::move(cb));
    });
}

void CognitoSyncClient::UpdateRecords(const std::string& dataset,
                                      const std::string& syncSessionToken,
                                      const nlohmann::json& patches, Callback cb) {
    nlohmann::json body = {{"SyncSessionToken", syncSessionToken},
                           {"DeviceId", storage_.DeviceId()},
                           {"RecordPatches", patches}};
    // The body is turned into text now, because `patches` is a reference to the caller's variable,
    // which may be gone when the credentials arrive.
    WithCredentials(std::move(cb),
                    [this, dataset, body = body.dump()](const AwsCredentials& c, Callback cb) {
                        Send(c, HttpMethod::Post, DatasetPath(dataset), "", body, std::move(cb));
                    });
}

}  // namespace zv
