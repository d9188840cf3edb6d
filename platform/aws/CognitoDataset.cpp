/*
 * Keeps one dataset's local copy in step with the service, through a chain of asynchronous steps.
 * Reads and edits work straight on the client's store, where an edit marks its record as modified.
 * Synchronize() gathers the listing page by page in remote_, merges it into the store once the
 * last page is in, then pushes the modified records. A conflict on the push leads back to the
 * listing. Each run ends in Succeed() or Fail(), which clear syncing_ and start a run asked for
 * meanwhile.
 */
#include "platform/aws/CognitoDataset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "platform/aws/CognitoSyncClient.h"
#include "platform/json/JsonFields.h"

namespace zv {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sync counts are whole numbers that only grow; past 2^53 a double (as the service's JSON may
// carry them) no longer tells them apart.
constexpr int64_t kMaxSyncCount = int64_t{1} << 53;
// Service dates are epoch seconds, possibly with a fraction; none lies past the year 2200.
constexpr double kLatestDate = 7258118400;

// One record of a ListRecords or UpdateRecords answer; none without a key.
std::optional<CognitoRecord> RecordOf(const JsonFields& rec) {
    // A record without a key cannot be matched to a local row, so the caller skips it and goes on
    // with the rest of the answer.
    std::optional<std::string> key = rec.String("Key", JsonFields::Required);
    if (!key) return std::nullopt;
    CognitoRecord r;
    r.key = *key;
    r.value = rec.String("Value");                          // null for a removed record
    if (!r.value && rec.Has("Value")) return std::nullopt;  // of another kind: not a removal
    // A missing or out-of-range count becomes 0, the same as for a record never synchronised.
    r.syncCount = rec.Integer("SyncCount", 0, kMaxSyncCount).value_or(0);
    // Seconds become the milliseconds the store uses: 1700000000.5 gives 1700000000500. A missing
    // date becomes 0, so in Merge() such a record loses to any local change with a later date.
    r.lastModifiedMs = static_cast<int64_t>(
        std::llround(rec.Number("LastModifiedDate", 0, kLatestDate).value_or(0) * 1000.0));
    return r;
}

}  // namespace

CognitoDataset::CognitoDataset(CognitoSyncClient& client, std::string name)
    : client_(client), name_(std::move(name)) {}

CognitoDatasetMetadata CognitoDataset::Metadata() const {
    CognitoDatasetMetadata m;
    m.name = name_;
    m.lastSyncCount = client_.storage().LastSyncCount(name_);
    // Removed records stay in the store without a value, so they have to be left out of the count.
    for (const auto& r : client_.storage().Records(name_))
        if (r.value) ++m.recordCount;
    return m;
}

// Absent and removed records look the same here; Record() tells them apart, as a removed one still
// has its row.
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
    // Starting from the stored record keeps its sync count, which Push() sends along; a new key
    // starts at 0.
    CognitoRecord r = client_.storage().Get(name_, key).value_or(CognitoRecord{key});
    // An unchanged value must not be marked, or it would be pushed for nothing. A removed record
    // has no value and so differs even from an empty text, which lets a put bring it back.
    if (r.value == value) return;
    r.value = value;
    r.modified = true;
    r.lastModifiedMs = NowMs();
    client_.storage().Put(name_, r);
}

void CognitoDataset::Remove(const std::string& key) {
    auto r = client_.storage().Get(name_, key);
    if (!r || !r->value) return;
    // The row stays, with no value and the modified flag set, because Push() builds the "remove"
    // patch from it. Deleting the row would leave nothing to tell the service.
    r->value.reset();
    r->modified = true;
    r->lastModifiedMs = NowMs();
    client_.storage().Put(name_, *r);
}

// With the sync count gone as well, a later Synchronize() lists from 0 and fetches the whole
// dataset again.
void CognitoDataset::Delete() {
    client_.storage().DeleteDataset(name_);
}

void CognitoDataset::Synchronize() {
    if (syncing_) {
        // However many calls arrive during a run, they leave one flag and so lead to one further
        // run.
        again_ = true;
        return;
    }
    syncing_ = true;
    retries_ = 0;
    pages_ = 0;
    remote_.clear();
    ListPage(client_.storage().LastSyncCount(name_), "");
}

// Every page of a listing is asked for with the same lastSyncCount; the token alone moves it
// forward. Records only collect in remote_ until the last page, so a listing that fails halfway
// leaves the store as it was.
void CognitoDataset::ListPage(int64_t lastSyncCount, const std::string& nextToken) {
    client_.ListRecords(
        name_, lastSyncCount, nextToken, [this, lastSyncCount](const CognitoSyncResult& r) {
            if (!r.ok) {
                Fail("ListRecords failed: " + r.message);
                return;
            }
            JsonFields answer(r.body, "Cognito Sync ListRecords");
            for (const JsonFields& rec : answer.Objects("Records"))
                if (std::optional<CognitoRecord> remote = RecordOf(rec)) remote_.push_back(*remote);
            // Push() has to hand this token back with its patches, so the latest one received is
            // kept.
            if (auto token = answer.String("SyncSessionToken")) sessionToken_ = *token;
            datasetSyncCount_ = answer.Integer("DatasetSyncCount", 0, kMaxSyncCount).value_or(0);
            std::optional<std::string> next = answer.String("NextToken");
            if (next && !next->empty()) {
                // A dataset is a few dozen records: an answer that pages on and on is refused.
                if (++pages_ >= kMaxPages) {
                    // On a first listing the 64th answer may still be the last page, but fails the
                    // run if it names another.
                    Fail("ListRecords failed: more than " + std::to_string(kMaxPages) + " pages");
                    return;
                }
                ListPage(lastSyncCount, *next);
                return;
            }
            Merge();
        });
}

// Settles each listed record against the local one. Stored remote records carry no modified flag,
// so whatever is still marked afterwards is exactly what Push() has to send.
void CognitoDataset::Merge() {
    CognitoSyncStorage& store = client_.storage();
    for (const CognitoRecord& remote : remote_) {
        auto local = store.Get(name_, remote.key);
        if (local && local->modified && local->value != remote.value) {
            // Changed here and elsewhere: the value written last wins.
            if (remote.lastModifiedMs > local->lastModifiedMs) {
                // The remote value replaces the local edit and its flag. With equal times the
                // local edit is kept: remote 5000 against local 5000 goes to the other branch.
                store.Put(name_, remote);
            } else {
                // The patch must name the count the service now holds, or the push would conflict
                // again: a local record at 3 facing a remote one at 5 is sent with 5.
                local->syncCount = remote.syncCount;  // pushed over the remote record
                store.Put(name_, *local);
            }
            continue;
        }
        store.Put(name_, remote);
    }
    remote_.clear();
    // Written after the records: if the program stops in between, the next listing repeats these
    // changes instead of passing over them.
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
        // A record without a value becomes a removal and gets no "Value" field. Dates go out in
        // whole seconds, so 1999 ms is sent as 1.
        nlohmann::json p = {{"Op", r.value ? "replace" : "remove"},
                            {"Key", r.key},
                            {"SyncCount", r.syncCount},
                            {"DeviceLastModifiedDate", r.lastModifiedMs / 1000}};
        if (r.value) p["Value"] = *r.value;
        patches.push_back(std::move(p));
        highest = std::max(highest, r.syncCount);
    }
    // The callback keeps its own copy of the pushed records, to compare with what the store holds
    // when the answer comes.
    client_.UpdateRecords(
        name_, sessionToken_, patches, [this, modified, highest](const CognitoSyncResult& r) {
            CognitoSyncStorage& store = client_.storage();
            if (!r.ok) {
                if (r.error == "ResourceConflictException" && retries_ < kMaxRetries) {
                    // Another device wrote since the listing: list again and merge.
                    ++retries_;
                    int64_t last = store.LastSyncCount(name_);
                    // Steps back so that the new listing covers whatever changed after the newest
                    // pushed record: with a stored count of 12 and pushed records at 4 and 9, it
                    // starts from 9. The stored count is never raised here.
                    if (last > highest) store.SetLastSyncCount(name_, highest);
                    ListPage(store.LastSyncCount(name_), "");
                    return;
                }
                Fail("UpdateRecords failed: " + r.message);
                return;
            }
            int64_t last = store.LastSyncCount(name_);
            for (const JsonFields& rec :
                 JsonFields(r.body, "Cognito Sync UpdateRecords").Objects("Records")) {
                std::optional<CognitoRecord> answered = RecordOf(rec);
                if (!answered) continue;
                auto pushed = std::find_if(modified.begin(), modified.end(),
                                           [&](auto& m) { return m.key == answered->key; });
                auto local = store.Get(name_, answered->key);
                // The dataset's count follows the highest one answered: from 7, answers of 8 and 9
                // give 9.
                last = std::max(last, answered->syncCount);
                if (!local) continue;
                local->syncCount = answered->syncCount;
                // A value put while the push was under way stays to be pushed next time.
                if (pushed != modified.end() && pushed->value == local->value)
                    local->modified = false;
                store.Put(name_, *local);
            }
            store.SetLastSyncCount(name_, last);
            Succeed();
        });
}

void CognitoDataset::Succeed() {
    syncing_ = false;
    // Runs over a copy, since a handler may add another handler and so reallocate the vector.
    // syncing_ is already false, so a handler may also start a new run; a waiting request is then
    // queued behind it.
    for (auto& h : std::vector<SuccessHandler>(onSuccess_))
        h(*this);
    if (again_) {
        again_ = false;
        Synchronize();
    }
}

void CognitoDataset::Fail(const std::string& error) {
    syncing_ = false;
    // Pages gathered so far are dropped; the next run lists them again.
    remote_.clear();
    for (auto& h : std::vector<FailureHandler>(onFailure_))
        h(*this, error);
    if (again_) {
        again_ = false;
        Synchronize();
    }
}

}  // namespace zv
