/*
 * Stores datasets and their records in SQLite, one prepared statement per operation. The
 * constructor opens the database and creates missing tables, and every later call goes through the
 * Statement guard, which finalizes on leaving scope. A removed record is a row with a NULL value,
 * distinct from an empty text. Reads that find nothing, or whose statement cannot be prepared,
 * give an empty result or 0.
 */
#include "platform/aws/CognitoSyncStorage.h"

#include <random>

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace zv {

namespace {

// Binds text, int64 or null parameters and steps a statement; a small guard so that every path
// finalizes.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves a null statement. Binding to it does nothing but return an error
        // code, and Row() and Run() then give false, so callers need no check of their own before
        // binding.
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the string need not outlive the call.
    void Bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int64_t n) { sqlite3_bind_int64(stmt_, i, n); }
    void BindNull(int i) { sqlite3_bind_null(stmt_, i); }
    bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // True only when the statement ran to its end, so it suits statements that return no rows.
    bool Run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::string Text(int c) {
        // The text is fetched before its length, since the fetch may convert the column and change
        // the byte count. Using the length keeps any zero bytes inside the text.
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : "";
    }
    bool IsNull(int c) { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    int64_t Int(int c) { return sqlite3_column_int64(stmt_, c); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

CognitoSyncStorage::CognitoSyncStorage(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        Log::Print("Cognito: cannot open the dataset store " + path + ", keeping it in memory");
        // SQLite usually hands out a handle even when opening fails, and it must be closed before
        // db_ is reused.
        sqlite3_close(db_);
        db_ = nullptr;
        sqlite3_open(":memory:", &db_);
    }
    // An existing file keeps its data, as each table is created only if missing. The primary key
    // over dataset and key is what lets Put() replace a row instead of adding a second one.
    Exec(
        "CREATE TABLE IF NOT EXISTS datasets (name TEXT PRIMARY KEY, last_sync_count INTEGER "
        "NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS records (dataset TEXT NOT NULL, key TEXT NOT NULL, value "
        "TEXT, sync_count INTEGER NOT NULL DEFAULT 0, modified INTEGER NOT NULL DEFAULT 0, "
        "last_modified_ms INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (dataset, key));"
        "CREATE TABLE IF NOT EXISTS device (id TEXT NOT NULL);");
}

CognitoSyncStorage::~CognitoSyncStorage() {
    // A connection with open statements would refuse to close; here each statement is local to a
    // method and finalized by then.
    sqlite3_close(db_);
}

bool CognitoSyncStorage::Exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    Log::Print(std::string("Cognito: dataset store failed: ") + (error ? error : "unknown"));
    // The message is allocated by SQLite and has to be released with its own function, after it
    // has been logged.
    sqlite3_free(error);
    return false;
}

std::optional<CognitoRecord> CognitoSyncStorage::Get(const std::string& dataset,
                                                     const std::string& key) const {
    Statement s(db_,
                "SELECT value, sync_count, modified, last_modified_ms FROM records WHERE "
                "dataset = ? AND key = ?");
    s.Bind(1, dataset);
    s.Bind(2, key);
    if (!s.Row()) return std::nullopt;
    CognitoRecord r;
    r.key = key;
    // The NULL test comes first because Text() gives an empty string for NULL too, which would
    // turn a removed record into one with an empty value.
    if (!s.IsNull(0)) r.value = s.Text(0);
    r.syncCount = s.Int(1);
    r.modified = s.Int(2) != 0;
    r.lastModifiedMs = s.Int(3);
    return r;
}

// Replaces the whole row, so the caller must pass a complete record; a field left at its default
// overwrites the stored one. That is how storing a remote record clears the modified flag.
void CognitoSyncStorage::Put(const std::string& dataset, const CognitoRecord& record) {
    Statement s(db_,
                "INSERT OR REPLACE INTO records (dataset, key, value, sync_count, modified, "
                "last_modified_ms) VALUES (?, ?, ?, ?, ?, ?)");
    s.Bind(1, dataset);
    s.Bind(2, record.key);
    if (record.value)
        s.Bind(3, *record.value);
    else
        s.BindNull(3);
    s.Bind(4, record.syncCount);
    s.Bind(5, int64_t{record.modified ? 1 : 0});
    s.Bind(6, record.lastModifiedMs);
    if (!s.Run()) Log::Print("Cognito: could not store the record " + record.key);
}

std::vector<CognitoRecord> CognitoSyncStorage::Query(const std::string& dataset,
                                                     bool modifiedOnly) const {
    // Both queries name the same columns in the same order, as the loop reads them by position.
    // The filter on 1 matches what Put() writes for a modified record.
    Statement s(db_, modifiedOnly
                         ? "SELECT key, value, sync_count, modified, last_modified_ms FROM records "
                           "WHERE dataset = ? AND modified = 1 ORDER BY key"
                         : "SELECT key, value, sync_count, modified, last_modified_ms FROM records "
                           "WHERE dataset = ? ORDER BY key");
    s.Bind(1, dataset);
    std::vector<CognitoRecord> out;
    while (s.Row()) {
        CognitoRecord r;
        r.key = s.Text(0);
        if (!s.IsNull(1)) r.value = s.Text(1);
        r.syncCount = s.Int(2);
        r.modified = s.Int(3) != 0;
        r.lastModifiedMs = s.Int(4);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<CognitoRecord> CognitoSyncStorage::Records(const std::string& dataset) const {
    return Query(dataset, false);
}

std::vector<CognitoRecord> CognitoSyncStorage::Modified(const std::string& dataset) const {
    return Query(dataset, true);
}

int64_t CognitoSyncStorage::LastSyncCount(const std::string& dataset) const {
    Statement s(db_, "SELECT last_sync_count FROM datasets WHERE name = ?");
    s.Bind(1, dataset);
    // A dataset without a row counts as 0, which makes the first synchronisation list everything.
    return s.Row() ? s.Int(0) : 0;
}

void CognitoSyncStorage::SetLastSyncCount(const std::string& dataset, int64_t count) {
    Statement s(db_, "INSERT OR REPLACE INTO datasets (name, last_sync_count) VALUES (?, ?)");
    s.Bind(1, dataset);
    s.Bind(2, count);
    s.Run();
}

void CognitoSyncStorage::DeleteDataset(const std::string& dataset) {
    // The device table is not touched, so the installation keeps its id when a dataset is dropped.
    for (const char* sql :
         {"DELETE FROM records WHERE dataset = ?", "DELETE FROM datasets WHERE name = ?"}) {
        Statement s(db_, sql);
        s.Bind(1, dataset);
        s.Run();
    }
}

std::string CognitoSyncStorage::DeviceId() {
    {
        // The inner block finalizes the query before the insert below uses the same connection.
        Statement s(db_, "SELECT id FROM device LIMIT 1");
        if (s.Row()) return s.Text(0);
    }
    std::random_device rd;
    // Builds 32 hexadecimal digits, one per draw. As 16 divides the generator's range evenly, the
    // remainder favours no digit.
    std::mt19937_64 gen(rd());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += hex[gen() % 16];
    Statement s(db_, "INSERT INTO device (id) VALUES (?)");
    s.Bind(1, id);
    s.Run();
    return id;
}

}  // namespace zv
