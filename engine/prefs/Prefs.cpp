/*
 * Holds preferences in a map and saves them in a SQLite store. Getters read only the map; setters
 * change it and queue the changed entries, and CommitFrame writes the queue in one transaction,
 * keeping it for a retry if that fails. Open loads the store and, when that is missing, empty or
 * damaged, turns to the `.bak` copy that Backup makes. Where no store can be opened for writing,
 * `db_` stays null and values last only as long as the object. `dirty_` points into `values_`, so
 * entries must not go away while queued.
 */
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// These are the numbers of the `kind` column, which CommitFrame writes by casting Kind and
// ReadValues decodes, so existing files fix their meaning.
const char* KindName(int kind) {
    switch (kind) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

bool IsBrokenFile(int rc) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int rc) {
    // The connection's message describes its latest failure, so it is used only when that is the
    // failure asked about; otherwise the general text for the code serves.
    if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

/// Flushes a file or folder to the disk; a rename is durable only once its folder is synced.
void SyncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Best effort: a path that cannot be opened is simply not synced, and callers are not told.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string FolderOf(const std::string& path) {
    // A bare file name has no parent path, and its folder is then the current one.
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

/// Moves `path` (and a log or journal that belongs to it) to the first free `<path>.broken-<N>`;
/// the shared-memory index holds no data of its own and is removed. Returns the new name, or an
/// empty string when the rename failed (`error` says why).
std::string MoveAside(const std::string& path, std::string& error) {
    std::error_code ec;
    std::string target;
    for (int n = 1;; ++n) {
        target = path + ".broken-" + std::to_string(n);
        // The log's name is checked too: if an earlier call moved only a log to `.broken-1-wal`,
        // this one takes number 2 and does not overwrite it.
        if (!fs::exists(target, ec) && !fs::exists(target + "-wal", ec)) break;
    }
    // A missing file may still have left its log behind, which moves all the same.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
        fs::rename(path, target, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    // The log can hold commits that never reached the main file. Under the matching new name
    // SQLite still finds it beside the moved file, and it cannot be applied to a new store at the
    // old path.
    for (const char* suffix : {"-wal", "-journal"}) {
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
    }
    fs::remove(path + "-shm", ec);
    SyncPath(FolderOf(path));
    return target;
}

/// Copies `from` over `to` so that `to` is either the old file or the whole new one.
bool CopyAtomically(const std::string& from, const std::string& to, std::string& error) {
    // The temporary file sits in the same folder, hence normally on the same file system, where a
    // rename replaces the target in one step.
    const std::string tmp = to + ".tmp";
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        // The contents reach the disk before the name does; otherwise a power cut could leave `to`
        // naming a half-written file.
        SyncPath(tmp);
        fs::rename(tmp, to, ec);
    }
    if (ec) {
        error = ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    SyncPath(FolderOf(to));
    return true;
}

/// Removes what a backup killed half-way leaves: its unfinished copy and that copy's journal.
/// Nothing else is ever written under these names, and the previous backup is still whole.
void RemoveBackupLeftovers(const std::string& path) {
    const std::string tmp = path + ".bak.tmp";
    std::error_code ec;
    for (const std::string& leftover : {tmp, tmp + "-journal"}) {
        // Only files and links are removed; a folder that happens to have this name is left alone.
        const fs::file_type type = fs::symlink_status(leftover, ec).type();
        if (type == fs::file_type::regular || type == fs::file_type::symlink)
            fs::remove(leftover, ec);
    }
}

/// A `file:` URI for SQLite: every byte but the plainest ones percent-encoded.
std::string FileUri(const std::string& path, const char* query) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        // Plain char may be negative, which isalnum does not accept and which would give a
        // negative index into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            // A space (0x20) becomes "%20" and a question mark (0x3F) "%3F"; left as it is, the
            // latter would start the query part early.
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri + "?" + query;
}

/// Runs `PRAGMA quick_check`; `verdict` gets its first line ("ok" for a sound file).
int QuickCheck(sqlite3* db, std::string& verdict) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Steps to the end even after the first finding, so that a read error further on still comes
    // back as the result code. SQLITE_OK means only that the check ran; whether the file is sound
    // is in `verdict`.
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        if (verdict.empty()) {
            const auto* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "?";
        }
    }
    sqlite3_finalize(check);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(const std::string& path) {
    Open(path);
}

Prefs::~Prefs() {
    // Needs the prepared statements, so it goes before CloseHandles.
    CommitFrame();
    CloseHandles();
}

bool Prefs::Open(const std::string& path) {
    try {
        // Queued changes belong to the previous file, so they are written while `path_` and the
        // handles still refer to it. The queue is then emptied before the map its pointers lead
        // into.
        CommitFrame();
        CloseHandles();
        dirty_.clear();
        values_.clear();
        commitFailing_ = false;
        replaceBackup_ = true;
        path_ = path;
        if (path.empty()) {
            zv::Log::Print("Prefs: no file given; keeping preferences in memory only");
            return false;
        }

        std::error_code ec;
        // A failure here is not reported on its own; opening the file below then fails and gives
        // the reason.
        fs::create_directories(FolderOf(path), ec);
        RemoveBackupLeftovers(path);

        // A missing or zero-length file holds nothing: before SQLite makes a fresh store of it,
        // see whether the backup holds the player's progress.
        const fs::file_status status = fs::status(path, ec);
        // A path whose status cannot be read is neither missing nor empty here and goes on to
        // TryOpen, which finds the actual error.
        const bool missing = status.type() == fs::file_type::not_found;
        const bool zeroLength = fs::is_regular_file(status) && fs::file_size(path, ec) == 0 && !ec;
        // Nothing to move aside, and no message about a fresh store, as this is what a first start
        // looks like.
        if (missing) return OpenEmpty("is missing", false, false);
        if (zeroLength) return OpenEmpty("is empty", true, true);

        Map loaded;
        std::string why;
        switch (TryOpen(loaded, why)) {
            case OpenResult::Ok:
                // The game never removes a key, so a store without values beside a backup has
                // lost what it held some other way.
                if (loaded.empty() && fs::exists(path + ".bak", ec)) {
                    // The connection must be closed before OpenEmpty moves its file aside.
                    CloseHandles();
                    return OpenEmpty("holds no values", true, false);
                }
                values_.swap(loaded);
                return true;
            case OpenResult::Broken:
                return RecoverBroken(why);
            case OpenResult::Failed:
                return OpenReadOnly(why);
        }
    } catch (const std::exception& e) {
        CloseHandles();
        zv::Log::Error("Prefs: cannot open " + path + " (" + e.what() +
                       "); keeping preferences in memory only");
    }
    return false;
}

// On Ok the connection and its statements are ready and `loaded` holds the values; on any other
// result the handles are closed again. Broken blames the file's contents, so the caller may move
// it aside. Failed means the file may be fine but cannot be used now, for instance because it is
// locked or write-protected, so it must stay where it is.
Prefs::OpenResult Prefs::TryOpen(Map& loaded, std::string& why) {
    const auto fail = [&](int rc) {
        // The message belongs to the connection, so it is fetched before that is closed.
        why = ErrorText(db_, rc);
        CloseHandles();
        return IsBrokenFile(rc) ? OpenResult::Broken : OpenResult::Failed;
    };
    const auto exec = [&](const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    };

    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection: two threads must not
    // use this object's connection at once.
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    // Set before any statement that may need a lock, so that those wait up to 250 ms for another
    // connection instead of failing at once.
    if ((rc = exec("PRAGMA busy_timeout=250")) != SQLITE_OK) return fail(rc);
    // The first statement that reads the file: it finds a file that is not a database.
    if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    // In write-ahead mode NORMAL does not sync on each commit: a power cut may lose the latest
    // commits but does not damage the store.
    if ((rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);

    std::string verdict;
    if ((rc = QuickCheck(db_, verdict)) != SQLITE_OK) return fail(rc);
    if (verdict != "ok") {
        why = "quick_check: " + verdict;
        CloseHandles();
        return OpenResult::Broken;
    }

    // Passes for any existing table called `prefs`, whatever its columns; the statements prepared
    // below are what test its shape. `value` has no declared type, so SQLite keeps each number or
    // text as it was bound.
    rc = exec(
        "CREATE TABLE IF NOT EXISTS prefs("
        "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc);

    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
    };
    for (const auto& s : statements) {
        // Kept for the life of the connection, which SQLITE_PREPARE_PERSISTENT tells SQLite.
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc == SQLITE_ERROR) {
            // A database whose "prefs" table has other columns: some other program's file.
            why = std::string("not a preferences store: ") + sqlite3_errmsg(db_);
            CloseHandles();
            return OpenResult::Broken;
        }
        if (rc != SQLITE_OK) return fail(rc);
    }

    int skipped = 0;
    rc = ReadValues(db_, loaded, skipped);
    if (rc != SQLITE_OK) {
        why = ErrorText(db_, rc);
        CloseHandles();
        return rc == SQLITE_ERROR || IsBrokenFile(rc) ? OpenResult::Broken : OpenResult::Failed;
    }
    // Skipped rows stay in the file. Their keys look unset, and setting one replaces its row.
    if (skipped > 0) {
        zv::Log::Print("Prefs: " + path_ + ": skipped " + std::to_string(skipped) +
                       " stored values of an unknown kind or out of range");
    }
    return OpenResult::Ok;
}

int Prefs::ReadValues(sqlite3* db, Map& loaded, int& skipped) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // Asked for after the text, so it is the length in UTF-8 bytes; with it, a key containing
        // a zero byte survives whole.
        const int keyBytes = sqlite3_column_bytes(select, 0);
        // Read before the value is fetched, since a conversion by the column functions can make
        // the reported type meaningless.
        const int type = sqlite3_column_type(select, 2);
        Entry e;
        bool valid = key != nullptr;
        switch (sqlite3_column_int(select, 1)) {
            case 0: {
                const sqlite3_int64 v = sqlite3_column_int64(select, 2);
                // A stored 3000000000 is skipped; cast to 32 bits it would turn into -1294967296.
                valid = valid && type == SQLITE_INTEGER &&
                        v >= std::numeric_limits<std::int32_t>::min() &&
                        v <= std::numeric_limits<std::int32_t>::max();
                e.kind = Kind::Int;
                e.i = static_cast<std::int32_t>(v);
                break;
            }
            case 1: {
                // SQLite keeps no NaN: binding one stores NULL, so NULL reads back as NaN.
                const double v =
                    type == SQLITE_NULL ? std::nan("") : sqlite3_column_double(select, 2);
                // Infinities pass, as a float can hold them. A finite 1e39 lies beyond FLT_MAX,
                // about 3.4e38, and is skipped.
                valid = valid &&
                        (type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL) &&
                        !(std::isfinite(v) && std::fabs(v) > FLT_MAX);
                e.kind = Kind::Float;
                e.f = valid ? static_cast<float>(v) : 0.f;
                break;
            }
            case 2: {
                valid = valid && (type == SQLITE_TEXT || type == SQLITE_BLOB);
                e.kind = Kind::String;
                const auto* text = sqlite3_column_blob(select, 2);
                // An empty value can come back as a null pointer; the string then stays empty and
                // the row still counts.
                if (valid && text) {
                    e.s.assign(static_cast<const char*>(text),
                               static_cast<size_t>(sqlite3_column_bytes(select, 2)));
                }
                break;
            }
            default:
                valid = false;
        }
        if (!valid) {
            ++skipped;
            continue;
        }
        loaded.insert_or_assign(std::string(key, static_cast<size_t>(keyBytes)), std::move(e));
    }
    sqlite3_finalize(select);
    // The code of the last step decides. After an error part-way `loaded` may hold some of the
    // rows, so callers must not use it then.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens a file without writing to it and says whether its values can be used. Damaged ends the
// search at once; any other failure moves on to the second way of opening, and Unreadable is
// returned when that fails too, with its reason in `why`.
Prefs::Readable Prefs::ReadOnly(const std::string& file, Map& loaded, std::string& why) {
    // A store in write-ahead mode cannot be read with mode=ro where its index cannot be made (a
    // read-only folder); then its main file alone, as of its last checkpoint, is read.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        // Drops rows that a failed first attempt may have left.
        loaded.clear();
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(FileUri(file, query).c_str(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            std::string verdict;
            rc = QuickCheck(db, verdict);
            if (rc == SQLITE_OK && verdict != "ok") {
                why = "quick_check: " + verdict;
                sqlite3_close(db);
                return Readable::Damaged;
            }
        }
        int skipped = 0;
        if (rc == SQLITE_OK) rc = ReadValues(db, loaded, skipped);
        if (rc == SQLITE_OK) {
            sqlite3_close(db);
            return Readable::Sound;
        }
        why = ErrorText(db, rc);
        sqlite3_close(db);
        // SQLITE_ERROR: no "prefs" table of the right shape.
        if (IsBrokenFile(rc) || rc == SQLITE_ERROR) return Readable::Damaged;
    }
    loaded.clear();
    return Readable::Unreadable;
}

Prefs::Readable Prefs::ReadBackup(Map& loaded, std::string& why) const {
    std::error_code ec;
    const std::string backup = path_ + ".bak";
    // A dangling link counts as present and so ends up unreadable rather than absent, which keeps
    // Backup from replacing it unasked.
    if (fs::symlink_status(backup, ec).type() == fs::file_type::not_found) return Readable::Absent;
    return ReadOnly(backup, loaded, why);
}

// Sound reads as "is empty" because both callers restore a sound backup with values before they
// get here. `too` is for the caller whose main file is damaged as well.
std::string Prefs::BackupNote(Readable backup, const std::string& why, bool too) const {
    const std::string name = path_ + ".bak";
    switch (backup) {
        case Readable::Absent:
            return " (no backup)";
        case Readable::Sound:
            return " (the backup " + name + " is empty)";
        case Readable::Damaged:
            return " (the backup " + name + " is damaged" + (too ? " too: " : ": ") + why + ")";
        case Readable::Unreadable:
            return " (the backup " + name + " cannot be read: " + why + ")";
    }
    return {};
}

// Handles a store without values. A backup that has some is restored; otherwise a fresh store is
// opened at the path. `moveAside` says that a file is there and must be moved before a restore,
// `sayFresh` that the fresh start deserves a message even when no backup was lost.
bool Prefs::OpenEmpty(const std::string& state, bool moveAside, bool sayFresh) {
    const std::string head = "Prefs: " + path_ + " " + state + "; ";
    Map saved;
    std::string why;
    const Readable backup = ReadBackup(saved, why);
    if (backup == Readable::Sound && !saved.empty()) {
        std::string lead = head;
        std::error_code ec;
        if (!moveAside && fs::exists(path_ + "-wal", ec)) {
            // A log left without its file would be replayed onto the restored copy.
            std::string error;
            const std::string moved = MoveAside(path_, error);
            if (!moved.empty()) lead += "moved its log to " + moved + "-wal and ";
        } else if (moveAside) {
            std::string error;
            const std::string moved = MoveAside(path_, error);
            if (moved.empty()) {
                // With the old file stuck in place nothing is copied over it: the values serve
                // from memory and `db_` stays null.
                values_.swap(saved);
                zv::Log::Print(head + "could not move it aside (" + error + "); using the backup " +
                               path_ + ".bak in memory only");
                return false;
            }
            lead += "moved it to " + moved + " and ";
        }
        return RestoreBackup(lead, saved);
    }

    // Nothing to restore. A backup that could not be used is kept: the first backup of the
    // fresh store moves it aside instead of replacing it.
    replaceBackup_ = backup == Readable::Absent || backup == Readable::Sound;
    Map loaded;
    std::string openWhy;
    switch (TryOpen(loaded, openWhy)) {
        case OpenResult::Ok:
            values_.swap(loaded);
            // A first start (or a store that never held a value, backed up empty) lost nothing.
            if (sayFresh || !replaceBackup_)
                zv::Log::Print(head + "started a fresh store" + BackupNote(backup, why, false));
            return true;
        case OpenResult::Broken:
            // RecoverBroken does not come back to this method, so the two cannot call each other
            // endlessly.
            return RecoverBroken(openWhy);
        case OpenResult::Failed:
            break;
    }
    return OpenReadOnly(openWhy);
}

// Moves the damaged file away, then restores the backup or starts afresh. The backup is read
// first, so that its state is known whichever way the move goes.
bool Prefs::RecoverBroken(const std::string& why) {
    const std::string head = "Prefs: " + path_ + " is damaged (" + why + "); ";
    Map saved;
    std::string backupWhy;
    const Readable backup = ReadBackup(saved, backupWhy);
    std::string error;
    const std::string moved = MoveAside(path_, error);
    // The damaged file still holds the path, so no store is opened there; a sound backup can still
    // supply the values.
    if (moved.empty()) {
        std::string rest = "keeping preferences in memory only";
        if (backup == Readable::Sound) {
            values_.swap(saved);
            rest = "using the backup " + path_ + ".bak in memory only";
        }
        zv::Log::Print(head + "could not move it aside (" + error + "); " + rest);
        return false;
    }
    const std::string lead = head + "moved it to " + moved + " and ";
    if (backup == Readable::Sound) return RestoreBackup(lead, saved);

    // A sound backup has returned above, so this is false for one that is damaged or unreadable,
    // and Backup will then move it aside.
    replaceBackup_ = backup == Readable::Absent;
    Map loaded;
    std::string freshWhy;
    if (TryOpen(loaded, freshWhy) == OpenResult::Ok) {
        values_.swap(loaded);
        zv::Log::Print(lead + "started a fresh store" + BackupNote(backup, backupWhy, true));
        return true;
    }
    zv::Log::Error(head + "moved it to " + moved + " but cannot start a fresh store (" + freshWhy +
                   "); keeping preferences in memory only");
    return false;
}

bool Prefs::RestoreBackup(const std::string& lead, Map& saved) {
    const std::string backup = path_ + ".bak";
    std::string error;
    // A copy, not a rename, so the backup survives a failure in any later step.
    if (CopyAtomically(backup, path_, error)) {
        Map loaded;
        // The copy goes through the same checks as any store. `error` ends up with the reason from
        // whichever step failed, the copying or the opening.
        if (TryOpen(loaded, error) == OpenResult::Ok) {
            values_.swap(loaded);
            zv::Log::Print(lead + "restored the backup " + backup);
            return true;
        }
    }
    // The backup stays as it is; its values serve this run.
    values_.swap(saved);
    zv::Log::Print(lead + "could not restore the backup " + backup + " (" + error +
                   "); using it in memory only");
    return false;
}

bool Prefs::OpenReadOnly(const std::string& why) {
    const std::string head = "Prefs: cannot open " + path_ + " (" + why + "); ";
    Map values;
    std::string readWhy;
    // A file that reads well but holds no values does not count, and the backup gets its turn.
    if (ReadOnly(path_, values, readWhy) == Readable::Sound && !values.empty()) {
        // The file itself is newer than its backup: read it, and write nothing anywhere.
        values_.swap(values);
        zv::Log::Print(head + "using its values in memory only");
        return false;
    }
    values.clear();
    if (ReadBackup(values, readWhy) == Readable::Sound) {
        values_.swap(values);
        zv::Log::Print(head + "using the backup " + path_ + ".bak in memory only");
        return false;
    }
    zv::Log::Print(head + "keeping preferences in memory only");
    return false;
}

void Prefs::CloseHandles() {
    // Statements go before the connection: sqlite3_close refuses to close while any is left.
    // Finalizing a null statement does nothing, so this also works after a TryOpen that stopped
    // half-way, or twice in a row.
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// Kinds are not converted: a key holding the float 3 gives `def` here, although HasKey is true for
// it.
int Prefs::GetInt(const std::string& key, int def) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Int ? it->second.i : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::Float ? it->second.f : def;
}

std::string Prefs::GetString(const std::string& key, std::string def) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Kind::String ? it->second.s : def;
}

bool Prefs::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

// Finds or makes the entry for a setter. `fresh` matters because a new entry's initial value may
// equal the one being set; without it the setter would take the value for stored and never queue
// it. The pointer goes into `dirty_`, so Map must keep its elements in place as it grows.
Prefs::Map::value_type* Prefs::EntryForSet(const std::string& key, Kind kind, bool& fresh) {
    auto it = values_.find(key);
    fresh = it == values_.end();
    if (fresh) {
        it = values_.emplace(key, Entry{}).first;
        it->second.kind = kind;
        return &*it;
    }
    // The first set fixes a key's kind; a later set of another kind changes nothing and is logged.
    if (it->second.kind != kind) {
        zv::Log::Print("Prefs: refused to set \"" + key + "\" as " +
                       KindName(static_cast<int>(kind)) + ": it holds " +
                       KindName(static_cast<int>(it->second.kind)));
        return nullptr;
    }
    return &*it;
}

void Prefs::MarkDirty(Map::value_type& item) {
    // One place in the queue per entry: a key set three times before a commit is written once,
    // with the last value.
    if (item.second.dirty) return;
    item.second.dirty = true;
    dirty_.push_back(&item);
}

// A value equal to the stored one is not queued: an entry that is not dirty matches the file.
void Prefs::SetInt(const std::string& key, int value) {
    try {
        bool fresh = false;
        Map::value_type* item = EntryForSet(key, Kind::Int, fresh);
        if (!item || (!fresh && item->second.i == value)) return;
        item->second.i = value;
        MarkDirty(*item);
    } catch (const std::exception& e) {
        zv::Log::Error(std::string("Prefs: cannot set a value (") + e.what() + ")");
    }
}

void Prefs::SetFloat(const std::string& key, float value) {
    try {
        bool fresh = false;
        Map::value_type* item = EntryForSet(key, Kind::Float, fresh);
        // Bits, not ==: 0.0 and -0.0 differ, and a NaN equals itself.
        if (!item || (!fresh && std::memcmp(&item->second.f, &value, sizeof value) == 0)) return;
        item->second.f = value;
        MarkDirty(*item);
    } catch (const std::exception& e) {
        zv::Log::Error(std::string("Prefs: cannot set a value (") + e.what() + ")");
    }
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    try {
        bool fresh = false;
        Map::value_type* item = EntryForSet(key, Kind::String, fresh);
        if (!item || (!fresh && item->second.s == value)) return;
        item->second.s = value;
        MarkDirty(*item);
    } catch (const std::exception& e) {
        zv::Log::Error(std::string("Prefs: cannot set a value (") + e.what() + ")");
    }
}

void Prefs::CommitFrame() {
    if (dirty_.empty()) return;
    // In memory only, the queue is just emptied, so it does not grow for as long as the game runs.
    if (!db_) {
        for (Map::value_type* item : dirty_)
            item->second.dirty = false;
        dirty_.clear();
        return;
    }
    // BEGIN IMMEDIATE takes the write lock right away, so a busy store is noticed here, before any
    // row is written.
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc == SQLITE_DONE) {
        for (Map::value_type* item : dirty_) {
            const std::string& key = item->first;
            const Entry& e = item->second;
            // Bound by length, so zero bytes inside a key are kept; ReadValues reads them back the
            // same way.
            sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(upsert_, 2, static_cast<int>(e.kind));
            switch (e.kind) {
                case Kind::Int:
                    sqlite3_bind_int(upsert_, 3, e.i);
                    break;
                case Kind::Float:
                    // Widening a float to double is exact, so the value read back is the same
                    // float.
                    sqlite3_bind_double(upsert_, 3, e.f);
                    break;
                case Kind::String:
                    sqlite3_bind_text64(upsert_, 3, e.s.data(), e.s.size(), SQLITE_STATIC,
                                        SQLITE_UTF8);
                    break;
            }
            rc = sqlite3_step(upsert_);
            sqlite3_reset(upsert_);
            if (rc != SQLITE_DONE) break;
        }
        // The statement binds the keys and strings in place; drop them before they can change.
        sqlite3_clear_bindings(upsert_);
        // Only a queue written in full is committed; a single failed row sends everything to the
        // rollback below.
        if (rc == SQLITE_DONE) {
            rc = sqlite3_step(commit_);
            sqlite3_reset(commit_);
        }
    }
    if (rc != SQLITE_DONE) {
        // Fetched before the rollback, which would replace the connection's last error.
        const std::string error = ErrorText(db_, rc);
        // Autocommit is on when no transaction is open: BEGIN failed, or SQLite rolled back by
        // itself, as it can on a full disk. A ROLLBACK would then be an error.
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        // Each later call tries again, so only the first failure in a row is logged; a success
        // re-arms the message.
        if (!commitFailing_) {
            zv::Log::Error("Prefs: cannot save to " + path_ + " (" + error +
                           "); keeping the changes to retry");
        }
        commitFailing_ = true;
        // `dirty_` and the flags stay as they are, so the next call writes these entries with
        // whatever values they have by then.
        return;
    }
    for (Map::value_type* item : dirty_)
        item->second.dirty = false;
    dirty_.clear();
    commitFailing_ = false;
}

void Prefs::Checkpoint() {
    CommitFrame();
    if (!db_) return;
    // Moves the log's contents into the main file and cuts the log to zero length, so that the
    // main file alone is up to date. That is the state ReadOnly sees when it can read only the
    // main file.
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        zv::Log::Error("Prefs: cannot checkpoint " + path_ + " (" + ErrorText(db_, rc) + ")");
    }
}

void Prefs::Backup() {
    Checkpoint();
    if (!db_) return;
    try {
        const std::string backup = path_ + ".bak";
        const std::string tmp = backup + ".tmp";
        std::error_code ec;
        // VACUUM INTO refuses a target that already has contents, so a leftover copy would make
        // every later backup fail.
        RemoveBackupLeftovers(path_);
        if (!replaceBackup_ && fs::symlink_status(backup, ec).type() != fs::file_type::not_found) {
            std::string error;
            // If the unusable backup cannot be moved, it is kept and no new one is made; the flag
            // stays false, so the next call tries again.
            if (MoveAside(backup, error).empty()) {
                zv::Log::Print("Prefs: cannot back up " + path_ +
                               ": cannot move the unusable backup " + backup + " aside (" + error +
                               ")");
                return;
            }
        }
        // Nothing worth keeping is left under the backup's name now, so later backups may replace
        // each other.
        replaceBackup_ = true;
        sqlite3_stmt* vacuum = nullptr;
        int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &vacuum, nullptr);
        if (rc == SQLITE_OK) {
            // Given as a parameter, the path needs no quoting, whatever characters it has.
            sqlite3_bind_text(vacuum, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(vacuum);
        }
        // Taken before the statement is finalized, while the connection still has the error of
        // this step.
        std::string error = rc == SQLITE_DONE ? std::string() : ErrorText(db_, rc);
        sqlite3_finalize(vacuum);
        if (error.empty()) {
            // The copy is complete and synced before it takes the backup's name, so a backup
            // already there is replaced only by a whole one.
            SyncPath(tmp);
            fs::rename(tmp, backup, ec);
            if (ec) error = ec.message();
        }
        if (!error.empty()) {
            // `ec` can be reused because its message is already in `error`.
            fs::remove(tmp, ec);
            zv::Log::Error("Prefs: cannot back up " + path_ + " to " + backup + " (" + error + ")");
            return;
        }
        SyncPath(FolderOf(backup));
    } catch (const std::exception& e) {
        zv::Log::Error("Prefs: cannot back up " + path_ + " (" + e.what() + ")");
    }
}

}  // namespace zv
