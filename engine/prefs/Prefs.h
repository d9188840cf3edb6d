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
    /// of the current ones. A missing file (and missing folders) are created silently. A file
    /// that is damaged or not a database is moved aside to `<path>.broken-<N>`, the backup
    /// `<path>.bak` is restored if it is sound, else a fresh store starts; one log line says
    /// which. Returns false when no file could be used: the store then lives in memory only.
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
    /// previous backup atomically. Called after each win.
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

    /// The item to set (`fresh` when just made), or null when the set is refused (logged).
    Map::value_type* EntryForSet(const std::string& key, Kind kind, bool& fresh);
    void MarkDirty(Map::value_type& item);
    OpenResult TryOpen(Map& loaded, std::string& why);
    OpenResult Load(Map& loaded, std::string& why);
    bool RecoverBroken(const std::string& why);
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
};

}  // namespace zv
