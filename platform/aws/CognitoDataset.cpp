#include "platform/aws/CognitoDataset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "platform/aws/CognitoSyncClient.h"

namespace zv {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t Int(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : 0;
}

// Service dates are epoch seconds, possibly with a fraction.
int64_t DateMs(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_number()
               ? static_cast<int64_t>(std::llround(it->get<double>() * 1000.0))
               : 0;
}

std::optional<std::string> Value(const nlohmann::json& record) {
    auto it = record.find("Value");
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

CognitoDataset::CognitoDataset(CognitoSyncClient& client, std::string name)
    : client_(client), name_(std::move(name)) {}

CognitoDatasetMetadata CognitoDataset::Metadata() const {
    CognitoDatasetMetadata m;
    m.name = name_;
    m.lastSyncCount = client_.storage().LastSyncCount(name_);
    for (const auto& r : client_.storage().Records(name_))
        if (r.value) ++m.recordCount;
    return m;
}

std::optional<std::string> CognitoDataset::Get(const std::string& key) const {
    auto r = client_.storage().Get(name_, key);
    return r ? r->value : std::nullopt;
}

std::optional<CognitoRecord> CognitoDataset::Record(const std::string& key) const {
    return client_.storage().Get(name_, key);
}

void CognitoDataset::Put(const std::string& key, const std::string& value) {
    if (key.empty()) {
        Log::Print("Cognito: a record needs a key, the value is not stored");
        return;
    }
    CognitoRecord r = client_.storage().Get(name_, key).value_or(CognitoRecord{key});
    if (r.value == value) return;
    r.value = value;
    r.modified = true;
    r.lastModifiedMs = NowMs();
    client_.storage().Put(name_, r);
}

void CognitoDataset::Remove(const std::string& key) {
    auto r = client_.storage().Get(name_, key);
    if (!r || !r->value) return;
    r->value.reset();
    r->modified = true;
    r->lastModifiedMs = NowMs();
    client_.storage().Put(name_, *r);
}

void CognitoDataset::Delete() {
    client_.storage().DeleteDataset(name_);
}

void CognitoDataset::Synchronize() {
    if (syncing_) {
        again_ = true;
        return;
    }
    syncing_ = true;
    retries_ = 0;
    remote_.clear();
    ListPage(client_.storage().LastSyncCount(name_), "");
}

void CognitoDataset::ListPage(int64_t lastSyncCount, const std::string& nextToken) {
    client_.ListRecords(
        name_, lastSyncCount, nextToken, [this, lastSyncCount](const CognitoSyncResult& r) {
            if (!r.ok) {
                Fail("ListRecords failed: " + r.message);
                return;
            }
            const nlohmann::json& b = r.body;
            if (b.contains("Records") && b["Records"].is_array())
                for (const auto& rec : b["Records"])
                    if (rec.is_object() && rec.contains("Key") && rec["Key"].is_string())
                        remote_.push_back(rec);
            sessionToken_ = b.value("SyncSessionToken", sessionToken_);
            datasetSyncCount_ = Int(b, "DatasetSyncCount");
            auto next = b.find("NextToken");
            if (next != b.end() && next->is_string() && !next->empty()) {
                ListPage(lastSyncCount, next->get<std::string>());
                return;
            }
            Merge();
        });
}

void CognitoDataset::Merge() {
    CognitoSyncStorage& store = client_.storage();
    for (const auto& rec : remote_) {
        CognitoRecord remote;
        remote.key = rec["Key"].get<std::string>();
        remote.value = Value(rec);
        remote.syncCount = Int(rec, "SyncCount");
        remote.lastModifiedMs = DateMs(rec, "LastModifiedDate");
        auto local = store.Get(name_, remote.key);
        if (local && local->modified && local->value != remote.value) {
            // Changed here and elsewhere: the value written last wins.
            if (remote.lastModifiedMs > local->lastModifiedMs) {
                store.Put(name_, remote);
            } else {
                local->syncCount = remote.syncCount;  // pushed over the remote record
                store.Put(name_, *local);
            }
            continue;
        }
        store.Put(name_, remote);
    }
    remote_.clear();
    store.SetLastSyncCount(name_, datasetSyncCount_);
    if (store.Modified(name_).empty()) {
        Succeed();
        return;
    }
    Push();
}

void CognitoDataset::Push() {
    std::vector<CognitoRecord> modified = client_.storage().Modified(name_);
    nlohmann::json patches = nlohmann::json::array();
    int64_t highest = 0;
    for (const auto& r : modified) {
        nlohmann::json p = {{"Op", r.value ? "replace" : "remove"},
                            {"Key", r.key},
                            {"SyncCount", r.syncCount},
                            {"DeviceLastModifiedDate", r.lastModifiedMs / 1000}};
        if (r.value) p["Value"] = *r.value;
        patches.push_back(std::move(p));
        highest = std::max(highest, r.syncCount);
    }
    client_.UpdateRecords(
        name_, sessionToken_, patches, [this, modified, highest](const CognitoSyncResult& r) {
            CognitoSyncStorage& store = client_.storage();
            if (!r.ok) {
                if (r.error == "ResourceConflictException" && retries_ < kMaxRetries) {
                    // Another device wrote since the listing: list again and merge.
                    ++retries_;
                    int64_t last = store.LastSyncCount(name_);
                    if (last > highest) store.SetLastSyncCount(name_, highest);
                    ListPage(store.LastSyncCount(name_), "");
                    return;
                }
                Fail("UpdateRecords failed: " + r.message);
                return;
            }
            int64_t last = store.LastSyncCount(name_);
            if (r.body.contains("Records") && r.body["Records"].is_array()) {
                for (const auto& rec : r.body["Records"]) {
                    if (!rec.is_object() || !rec.contains("Key") || !rec["Key"].is_string())
                        continue;
                    std::string key = rec["Key"].get<std::string>();
                    auto pushed = std::find_if(modified.begin(), modified.end(),
                                               [&](auto& m) { return m.key == key; });
                    auto local = store.Get(name_, key);
                    int64_t count = Int(rec, "SyncCount");
                    last = std::max(last, count);
                    if (!local) continue;
                    local->syncCount = count;
                    // A value put while the push was under way stays to be pushed next time.
                    if (pushed != modified.end() && pushed->value == local->value)
                        local->modified = false;
                    store.Put(name_, *local);
                }
            }
            store.SetLastSyncCount(name_, last);
            Succeed();
        });
}

void CognitoDataset::Succeed() {
    syncing_ = false;
    for (auto& h : std::vector<SuccessHandler>(onSuccess_))
        h(*this);
    if (again_) {
        again_ = false;
        Synchronize();
    }
}

void CognitoDataset::Fail(const std::string& error) {
    syncing_ = false;
    remote_.clear();
    for (auto& h : std::vector<FailureHandler>(onFailure_))
        h(*this, error);
    if (again_) {
        again_ = false;
        Synchronize();
    }
}

}  // namespace zv
