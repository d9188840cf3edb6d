#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

/// The preferences store: a persistent map from string keys to 32-bit ints, 32-bit floats and
/// strings, kept in one SQLite file.
///
/// Reads come from memory. Sets change memory at once and are written by CommitFrame(), which
/// the engine calls at the end of every frame: all sets of a frame go to disk in one transaction,
/// so after a killed process the file holds whole frames only. A key keeps the kind of its
/// first value. Nothing here throws; a store whose file cannot be opened logs one line and keeps
/// working in memory. Not thread-safe: the game uses it from its one thread.
class Prefs {
  public:
    /// A store in memory only, until Open() is called.
    Prefs();
    /// Opens (or creates) the store at `path`; see Open().
    explicit Prefs(const std::string& path);
    /// Commits pending sets and closes the file.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// Commits pending sets to the current file, then opens `path` and loads its values in place
    /// of the current ones. A missing file (and missing folders) are created silently on a first
    /// start. A file that is damaged or not a database is moved aside to `<path>.broken-<N>`; so
    /// is a zero-length file, or a store without values, when the backup `<path>.bak` holds
    /// some. Then the backup is restored if it is sound (also for a missing file), else a fresh
    /// store starts; one log line says which. No file is ever deleted but the unfinished copy a
    /// killed Backup() leaves. Returns false when no file could be used: the store then lives in
    /// memory only, with the values of the file read without writing, or else of the backup.
    bool Open(const std::string& path);

    /// The value of `key`, or `def` when the key is absent or holds another kind.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, std::string def = "") const;
    /// True when `key` holds a value of any kind.
    bool HasKey(const std::string& key) const;

    /// Sets `key` in memory at once and queues it for the frame's commit. A set of another kind
    /// than the key already holds is refused with a log line and changes nothing.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    /// Writes every set made since the last commit in one transaction; repeated sets of one key
    /// are written once. If the write fails, nothing of it lands and the sets stay queued for
    /// the next frame.
    void CommitFrame();
    /// Commits, then copies the write-ahead log into the main file and syncs it, so a power cut
    /// cannot take the committed values back. Called after a win, a purchase or a claim.
    void Checkpoint();
    /// Checkpoints, then writes a compact copy of the store to `<path>.bak`, replacing the
    /// previous backup atomically. Called after each win. A backup that Open() found but could
    /// not use is moved aside to `<path>.bak.broken-<N>` instead of being replaced.
    void Backup();

    /// True while the values are backed by a file.
    bool IsPersistent() const { return db_ != nullptr; }
    /// The path given to Open(), empty for a store that was never opened.
    const std::string& Path() const { return path_; }

  private:
    enum class Kind : std::uint8_t { Int = 0, Float = 1, String = 2 };
    struct Entry {
        Kind kind = Kind::Int;
        bool dirty = false;
        std::int32_t i = 0;
        float f = 0.f;
        std::string s;
    };
    using Map = std::unordered_map<std::string, Entry>;
    enum class OpenResult { Ok, Broken, Failed };
    /// What a file read without writing turned out to be.
    enum class Readable { Absent, Sound, Damaged, Unreadable };

    /// The item to set (`fresh` when just made), or null when the set is refused (logged).
    Map::value_type* EntryForSet(const std::string& key, Kind kind, bool& fresh);
    void MarkDirty(Map::value_type& item);
    /// Opens `path_` for writing and loads its values.
    OpenResult TryOpen(Map& loaded, std::string& why);
    /// Loads the rows of an open store; SQLITE_OK, or the error. Counts rows that fit no kind.
    static int ReadValues(sqlite3* db, Map& loaded, int& skipped);
    /// Reads a store file without changing it or anything beside it.
    static Readable ReadOnly(const std::string& file, Map& loaded, std::string& why);
    Readable ReadBackup(Map& loaded, std::string& why) const;
    std::string BackupNote(Readable backup, const std::string& why, bool too) const;
    /// The file holds nothing (`state` says how): restores a backup that holds values, else
    /// starts a fresh store, saying so when `sayFresh` or when the backup cannot be used.
    bool OpenEmpty(const std::string& state, bool moveAside, bool sayFresh);
    bool RecoverBroken(const std::string& why);
    /// Copies the backup into place and opens it; if that fails, `saved` serves in memory.
    bool RestoreBackup(const std::string& lead, Map& saved);
    /// The file cannot be opened for writing: its own values, else the backup's, in memory.
    bool OpenReadOnly(const std::string& why);
    void CloseHandles();

    Map values_;
    /// Entries set since the last commit, in order of their first set. Node pointers of an
    /// unordered_map stay valid until the node is erased, which happens only in Open().
    std::vector<Map::value_type*> dirty_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool commitFailing_ = false;
    /// False while `<path>.bak` is a backup that Open() could not use: it is kept, not replaced.
    bool replaceBackup_ = true;
};

}  // namespace zv
