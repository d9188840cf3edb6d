#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/aws/CognitoDatasetMetadata.h"
#include "platform/aws/CognitoRecord.h"

namespace zv {

class CognitoSyncClient;

/// A synchronised key/value dataset. Reads and writes go to the device's copy at once;
/// Synchronize() lists the service's changes since the last sync, merges them (a record
/// changed on both sides keeps the value written last), pushes what changed here, and starts
/// over when another device wrote in between (up to kMaxRetries times). The success or failure
/// handlers then run, on the main thread. A Synchronize() during one under way runs after it.
class CognitoDataset {
  public:
    using SuccessHandler = std::function<void(CognitoDataset& sender)>;
    using FailureHandler = std::function<void(CognitoDataset& sender, const std::string& error)>;

    static constexpr int kMaxRetries = 3;
    static constexpr int kPageSize = 1024;
    /// Pages of one listing at most.
    static constexpr int kMaxPages = 64;

    CognitoDataset(CognitoSyncClient& client, std::string name);
    CognitoDataset(const CognitoDataset&) = delete;
    CognitoDataset& operator=(const CognitoDataset&) = delete;

    const std::string& Name() const { return name_; }
    CognitoDatasetMetadata Metadata() const;

    /// The record's text; none when absent or removed.
    std::optional<std::string> Get(const std::string& key) const;
    /// Stores the text and marks the record to be pushed (unless it already holds it).
    void Put(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    /// The full local record, for inspection.
    std::optional<CognitoRecord> Record(const std::string& key) const;
    /// Drops the device's copy (records and sync count); the service's copy is kept.
    void Delete();

    void Synchronize();
    bool Synchronizing() const { return syncing_; }

    void AddSyncSuccessHandler(SuccessHandler handler) { onSuccess_.push_back(std::move(handler)); }
    void AddSyncFailureHandler(FailureHandler handler) { onFailure_.push_back(std::move(handler)); }

  private:
    void ListPage(int64_t lastSyncCount, const std::string& nextToken);
    void Merge();
    void Push();
    void Succeed();
    void Fail(const std::string& error);

    CognitoSyncClient& client_;
    std::string name_;
    bool syncing_ = false;
    bool again_ = false;
    int retries_ = 0;
    int pages_ = 0;
    std::vector<CognitoRecord> remote_;
    std::string sessionToken_;
    int64_t datasetSyncCount_ = 0;
    std::vector<SuccessHandler> onSuccess_;
    std::vector<FailureHandler> onFailure_;
};

}  // namespace zv
