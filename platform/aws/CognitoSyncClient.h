#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/HttpRequest.h"
#include "platform/aws/AwsCredentials.h"
#include "platform/aws/CognitoSyncStorage.h"

namespace zv {

class CognitoCredentials;
class CognitoDataset;
class HttpRequest;

/// The outcome of one Cognito Sync request.
struct CognitoSyncResult {
    bool ok = false;
    long status = 0;
    /// The service's error name ("ResourceConflictException"); empty for network failures.
    std::string error;
    /// What went wrong, readable; empty on success.
    std::string message;
    nlohmann::json body = nlohmann::json::object();
};

/// The Cognito Sync client of one identity: it owns the datasets' local copies (a SQLite file)
/// and sends ListRecords and UpdateRecords signed with the identity's temporary credentials.
/// Callbacks run on the main thread. Destroying the client drops every answer still to come.
class CognitoSyncClient {
  public:
    using Callback = std::function<void(const CognitoSyncResult&)>;

    /// `credentials` must outlive the client. `storePath` is the SQLite file of the local
    /// copies (":memory:" for none).
    CognitoSyncClient(CognitoCredentials& credentials, std::string region, std::string endpoint,
                      const std::string& storePath);
    /// Region and endpoint from the settings ("aws.region", "aws.cognito_sync_url"); the store
    /// is cognito-sync.db in the data folder.
    static std::unique_ptr<CognitoSyncClient> FromSettings(CognitoCredentials& credentials);
    ~CognitoSyncClient();
    CognitoSyncClient(const CognitoSyncClient&) = delete;
    CognitoSyncClient& operator=(const CognitoSyncClient&) = delete;

    /// The dataset `name`, made (empty, never synchronised) when this device has no copy.
    CognitoDataset& OpenOrCreateDataset(const std::string& name);

    /// GET …/datasets/{name}/records from `lastSyncCount`, 1024 records a page.
    void ListRecords(const std::string& dataset, int64_t lastSyncCount,
                     const std::string& nextToken, Callback cb);
    /// POST …/datasets/{name} with `patches` (the RecordPatches array).
    void UpdateRecords(const std::string& dataset, const std::string& syncSessionToken,
                       const nlohmann::json& patches, Callback cb);

    CognitoSyncStorage& storage() { return storage_; }
    CognitoCredentials& credentials() { return credentials_; }

    /// Reads an answer: 2xx with a JSON object is success, anything else an error.
    static CognitoSyncResult ParseAnswer(long status, const std::string& errorTypeHeader,
                                         const std::string& body,
                                         const std::string& transportError);

  private:
    void WithCredentials(Callback cb, std::function<void(const AwsCredentials&, Callback)> then);
    void Send(const AwsCredentials& credentials, HttpMethod method, const std::string& path,
              const std::string& query, std::string body, Callback cb);
    std::string DatasetPath(const std::string& dataset) const;

    CognitoCredentials& credentials_;
    std::string region_;
    std::string endpoint_;
    CognitoSyncStorage storage_;
    std::map<std::string, std::unique_ptr<CognitoDataset>> datasets_;
    std::vector<std::shared_ptr<HttpRequest>> inFlight_;
    // Answers of the credentials arrive after the client may be gone; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zv
