#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/aws/CognitoRecord.h"

struct sqlite3;

namespace zv {

/// The device's copy of synchronised datasets, in one SQLite file: per dataset its last sync
/// count, per record its value, sync count, modified flag and date. Every change is written at
/// once. A file that cannot be opened logs one line and the store works in memory.
class CognitoSyncStorage {
  public:
    /// Opens (or creates) the file at `path`; ":memory:" keeps everything in memory.
    explicit CognitoSyncStorage(const std::string& path);
    ~CognitoSyncStorage();
    CognitoSyncStorage(const CognitoSyncStorage&) = delete;
    CognitoSyncStorage& operator=(const CognitoSyncStorage&) = delete;

    std::optional<CognitoRecord> Get(const std::string& dataset, const std::string& key) const;
    void Put(const std::string& dataset, const CognitoRecord& record);
    /// Every record of a dataset, removed ones included, by key.
    std::vector<CognitoRecord> Records(const std::string& dataset) const;
    /// The records changed on this device since the last synchronisation.
    std::vector<CognitoRecord> Modified(const std::string& dataset) const;
    int64_t LastSyncCount(const std::string& dataset) const;
    void SetLastSyncCount(const std::string& dataset, int64_t count);
    /// Drops a dataset's records and its sync count.
    void DeleteDataset(const std::string& dataset);
    /// A random id of this installation, made on first use and kept in the file.
    std::string DeviceId();

  private:
    bool Exec(const char* sql) const;
    std::vector<CognitoRecord> Query(const std::string& dataset, bool modifiedOnly) const;

    sqlite3* db_ = nullptr;
};

}  // namespace zv
