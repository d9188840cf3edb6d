/*
 * Runs a Prefs store on real files in a throwaway folder and checks what it keeps, recovers and
 * logs. The fixture hands each test a path of its own. Most tests write through one Prefs, let its
 * scope close it, alter the files as raw bytes or through SQLite, then open another Prefs and
 * compare its values, the files and the captured log lines. Two parameterized suites repeat that
 * sequence over a table of damaged stores and a table of lost ones. Two tests fork a child, one to
 * lose the right to write and one to be killed, and hear from it through a pipe.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, because the iterators of a failed stream are
// at the end from the start. The damage test leans on this when it reads a backup it has just
// removed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and the next reader sees all the bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Runs one statement on the file through a connection of its own, as another program would.
void ExecRaw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failing ASSERT returns from this helper only; the calling test runs on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocated the message, so SQLite must free it; after a success it is null, which
    // sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

/// Every file of a folder with its bytes, but the shared-memory index (it holds no data).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    // Only the top level is walked and folders are left out, so a test that puts a folder here has
    // to check its contents separately.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.ends_with("-shm"))
            files[name] = ReadFile(entry.path().string());
    }
    return files;
}

/// Every file of `before` is still there, under its name or another, with the same bytes.
void ExpectNothingDeleted(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& after) {
    // Contents are matched and not names, since a store moved aside keeps its bytes under a new
    // name, such as prefs.db.broken-1. Files that are new in `after` do no harm.
    for (const auto& [name, bytes] : before) {
        bool kept = false;
        for (const auto& [now, nowBytes] : after)
            kept = kept || nowBytes == bytes;
        EXPECT_TRUE(kept) << name << " (" << bytes.size() << " bytes) is gone; now there are "
                          << ::testing::PrintToString(after.size()) << " files";
    }
}

// Gives each test an empty folder of its own, so that the -wal, .bak and .broken-1 files a store
// puts beside its main file cannot meet those of another test. The store itself is not created
// here: path_ names a file that does not exist yet.
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "zv_prefs_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and tmpl holds the
        // real folder name only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/prefs.db";
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code keeps a failed removal from throwing out of the
        // teardown.
        fs::remove_all(dir_, ec);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(PrefsStoreTest, AbsentKeysGiveDefaultsAndAMissingFileIsCreatedSilently) {
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
    // No value has been set yet, so it is the constructor that creates the file.
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_FALSE(prefs.HasKey("coinCount"));
    EXPECT_EQ(prefs.GetInt("coinCount"), 0);
    EXPECT_EQ(prefs.GetInt("coinCount", 7), 7);
    EXPECT_EQ(prefs.GetFloat("timer"), 0.f);
    EXPECT_EQ(prefs.GetFloat("timer", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetString("oldDate"), "");
    EXPECT_EQ(prefs.GetString("oldDate", "none"), "none");
}

// A tagged value in which only the member named by `kind` counts. The defaults let a table row
// stop early, as {Value::Int, 42} does.
struct Value {
    enum Kind { Int, Float, String } kind;
    int i = 0;
    float f = 0.f;
    std::string s;
};

// Compares bits because == takes -0.f and 0.f for equal, though their bits are 0x80000000 and
// 0x00000000. A NaN differs even from itself, so any NaN matches any other.
bool SameFloat(float a, float b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST_F(PrefsStoreTest, ValuesOfEveryKindRoundTripExactlyThroughTheFile) {
    // Each row is a value or a key that a careless store would change: the ends of the int range,
    // a negative zero, bytes that are not UTF-8, quotes that would break SQL built by pasting
    // strings. Strings with a NUL inside need the explicit length, or they would end at the first
    // one. SQLite turns a NaN bound as a double into NULL, so that row shows that it still reads
    // back as a float that is present.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"intMin", {Value::Int, INT_MIN}},
        {"intMax", {Value::Int, INT_MAX}},
        {"minusOne", {Value::Int, -1}},
        {"zeroInt", {Value::Int, 0}},
        {"tenth", {Value::Float, 0, 0.1f}},
        {"negZero", {Value::Float, 0, -0.f}},
        {"fltMax", {Value::Float, 0, -FLT_MAX}},
        {"denormal", {Value::Float, 0, std::numeric_limits<float>::denorm_min()}},
        {"fourHours", {Value::Float, 0, 14400.f}},
        {"inf", {Value::Float, 0, INFINITY}},
        {"nan", {Value::Float, 0, NAN}},
        {"empty", {Value::String, 0, 0.f, ""}},
        {"unicode", {Value::String, 0, 0.f, "Zürich ☃ 球 🎈"}},
        {"nul", {Value::String, 0, 0.f, std::string("a\0b\0", 4)}},
        {"notUtf8", {Value::String, 0, 0.f, "\xff\xfe\x80"}},
        {"big", {Value::String, 0, 0.f, std::string(100000, 'x')}},
        {"it's \"quoted\"; DROP TABLE prefs; --",
         {Value::String, 0, 0.f, "'); DROP TABLE prefs; --"}},
        {"ключ 🔑", {Value::Int, 42}},
        {std::string("k\0ey", 4), {Value::Int, 5}},
        {"", {Value::String, 0, 0.f, "empty key"}},
    };
    // Used on the store that was just filled and again on the reopened one. The defaults passed
    // here, 12345 and "default", occur in no row, so a lost value cannot pass for a stored one.
    const auto check = [&](const Prefs& prefs, const char* when) {
        for (const auto& [key, v] : cases) {
            SCOPED_TRACE(std::string(when) + " key " + key);
            EXPECT_TRUE(prefs.HasKey(key));
            switch (v.kind) {
                case Value::Int:
                    EXPECT_EQ(prefs.GetInt(key, 12345), v.i);
                    break;
                case Value::Float:
                    EXPECT_TRUE(SameFloat(prefs.GetFloat(key, 12345.f), v.f))
                        << prefs.GetFloat(key) << " vs " << v.f;
                    break;
                case Value::String:
                    EXPECT_EQ(prefs.GetString(key, "default"), v.s);
                    break;
            }
        }
        EXPECT_FALSE(prefs.HasKey("never"));
        EXPECT_EQ(prefs.GetString("never", "default"), "default");
    };
    {
        Prefs prefs(path_);
        for (const auto& [key, v] : cases) {
            switch (v.kind) {
                case Value::Int:
                    prefs.SetInt(key, v.i);
                    break;
                case Value::Float:
                    prefs.SetFloat(key, v.f);
                    break;
                case Value::String:
                    prefs.SetString(key, v.s);
                    break;
            }
        }
        // Nothing has been committed yet, so this shows that gets see pending sets.
        check(prefs, "in memory");
        // No CommitFrame: closing the store writes what is pending.
    }
    Log::Capture log;
    Prefs reopened(path_);
    check(reopened, "after reopen");
    EXPECT_TRUE(log.Lines().empty());
}

// The kinds are written by a store that is then closed, so the refusals below rest on kinds read
// back from the file and not on what this run has set.
TEST_F(PrefsStoreTest, AKeyKeepsItsKindAndARefusedSetLogsOneLine) {
    {
        Prefs prefs(path_);
        prefs.SetInt("coinCount", 5);
        prefs.SetFloat("timer", 1.5f);
        prefs.SetString("oldDate", "638000000000000000");
    }
    Prefs prefs(path_);
    struct Attempt {
        const char* key;
        const char* setAs;
        const char* holds;
    };
    // These are all six ways to set a key of one of the three kinds as one of the other two.
    const Attempt attempts[] = {
        {"coinCount", "float", "int"}, {"coinCount", "string", "int"},
        {"timer", "int", "float"},     {"timer", "string", "float"},
        {"oldDate", "int", "string"},  {"oldDate", "float", "string"},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(std::string(a.key) + " as " + a.setAs);
        // A new capture for each attempt keeps the count of one line apart from the attempts
        // before it.
        Log::Capture log;
        const std::string as = a.setAs;
        if (as == "int") prefs.SetInt(a.key, 99);
        if (as == "float") prefs.SetFloat(a.key, 99.f);
        if (as == "string") prefs.SetString(a.key, "99");
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("\"") + a.key + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(a.setAs), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(a.holds), std::string::npos) << lines[0];
    }
    // If a refused set had been queued in spite of its log line, this commit would carry it to the
    // file, where the reopened store would show it.
    prefs.CommitFrame();
    Prefs reopened(path_);
    for (const Prefs* p : {&prefs, &reopened}) {
        EXPECT_EQ(p->GetInt("coinCount"), 5);
        EXPECT_EQ(p->GetFloat("timer"), 1.5f);
        EXPECT_EQ(p->GetString("oldDate"), "638000000000000000");
        // A get of another kind sees the default, not a converted value.
        EXPECT_EQ(p->GetFloat("coinCount", -1.f), -1.f);
        EXPECT_EQ(p->GetString("coinCount", "d"), "d");
        EXPECT_EQ(p->GetInt("timer", -1), -1);
        EXPECT_EQ(p->GetInt("oldDate", -1), -1);
    }
}

TEST_F(PrefsStoreTest, AFramesSetsReachTheFileTogetherOrNotAtAll) {
    Prefs prefs(path_);
    prefs.SetInt("coinCount", 100);
    // The second set of the same key within a frame replaces the first, so 40 is what the file
    // must hold after the commit.
    prefs.SetInt("coinCount", 40);
    prefs.SetString("ball3Unlocked", "x");
    // The temporary store has its own connection, so it sees only what is in the file, and it is
    // closed again at the end of this statement.
    EXPECT_FALSE(Prefs(path_).HasKey("coinCount"))
        << "a set reached the file before its frame ended";
    prefs.CommitFrame();
    {
        Prefs other(path_);
        EXPECT_EQ(other.GetInt("coinCount"), 40);
        EXPECT_EQ(other.GetString("ball3Unlocked"), "x");
    }

    // Another program makes the second write of the next frame fail: the first must not land.
    ExecRaw(path_,
            "CREATE TRIGGER poison BEFORE INSERT ON prefs WHEN NEW.key = 'glassBoostCount' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses only glassBoostCount; coinCount alone could be written. That makes this
    // frame fail half-way.
    prefs.SetInt("coinCount", 10);
    prefs.SetInt("glassBoostCount", 1);
    Log::Capture log;
    prefs.CommitFrame();
    EXPECT_TRUE(log.Contains("cannot save to " + path_)) << ::testing::PrintToString(log.Lines());
    // The failed sets are still pending, so this commit tries them again and fails again, without
    // a second line.
    prefs.CommitFrame();
    EXPECT_EQ(log.Lines().size(), 1u) << "a failing store logs once, not every frame";
    // The running game goes on with the new value, 10, while the file still holds 40.
    EXPECT_EQ(prefs.GetInt("coinCount"), 10);
    {
        Prefs other(path_);
        // RAISE(ABORT) undoes only its own statement and leaves the transaction open. Finding 40
        // here therefore shows that the whole frame was rolled back, the accepted write included.
        EXPECT_EQ(other.GetInt("coinCount"), 40);
        EXPECT_FALSE(other.HasKey("glassBoostCount"));
    }

    // The sets stayed queued and land whole once the write can succeed again.
    ExecRaw(path_, "DROP TRIGGER poison");
    // Nothing was set since the failure, so what lands now can only come from the queue.
    prefs.CommitFrame();
    Prefs other(path_);
    EXPECT_EQ(other.GetInt("coinCount"), 10);
    EXPECT_EQ(other.GetInt("glassBoostCount"), 1);
}

TEST_F(PrefsStoreTest, CheckpointPutsCommittedValuesIntoTheMainFile) {
    Prefs prefs(path_);
    prefs.SetInt("totalUnlockedLevels", 12);
    prefs.CommitFrame();
    // Only the main file is copied, as a power cut would leave it without the log's tail.
    const std::string copy = dir_ + "/copy.db";
    // The commit went to SQLite's write-ahead log, prefs.db-wal, which this copy leaves behind;
    // that is why the copy does not have the key.
    fs::copy_file(path_, copy);
    EXPECT_FALSE(Prefs(copy).HasKey("totalUnlockedLevels"));
    // copy_file without options fails when its target exists, so the first copy has to go before
    // the second is made.
    fs::remove(copy);

    // Moves the committed frames from the log into the main file, so that the same copy of one
    // file now holds 12.
    prefs.Checkpoint();
    fs::copy_file(path_, copy);
    EXPECT_EQ(Prefs(copy).GetInt("totalUnlockedLevels"), 12);
}

TEST_F(PrefsStoreTest, StoredValuesThatFitNoKindAreSkippedWithOneLine) {
    {
        Prefs prefs(path_);
        prefs.SetInt("coinCount", 4);
    }
    // The columns are key, kind and value. 4294967296 is 2^32 and fits no 32-bit int, 'abc' is
    // text where a number belongs, 1e300 is far above the largest float of about 3.4e38, and kind
    // 7 is none the store knows.
    ExecRaw(path_,
            "INSERT INTO prefs VALUES('tooBig', 0, 4294967296), ('textInt', 0, 'abc'), "
            "('doubleTooBig', 1, 1e300), ('unknownKind', 7, 1)");
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_EQ(prefs.GetInt("coinCount"), 4);
    for (const char* key : {"tooBig", "textInt", "doubleTooBig", "unknownKind"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    // The four bad rows share one line with their count, and the good row beside them is still
    // loaded.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("skipped 4 stored values")) << log.Lines()[0];
}

// The state in which the test leaves prefs.db.bak before it opens the damaged store.
enum class BackupState { None, Good, Damaged };

// One way to damage the main file, paired with a state of the backup and with what the next start
// must make of the two.
struct DamageCase {
    const char* name;
    bool corruptPageOnly;  // else the whole file is overwritten with text
    BackupState backup;
    int expectedCoins;  // -1: the store starts empty
    const char* logSays;
};

class PrefsDamageTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamageTest, ADamagedFileIsMovedAsideAndTheBackupRestored) {
    const DamageCase& c = GetParam();
    const std::string backup = path_ + ".bak";
    {
        Prefs prefs(path_);
        // Three values tell the sources apart: 7 is in the first backup, 8 in the second, 9 only
        // in the store. A recovered 8 thus comes from the latest backup; 7 would mean the second
        // one did not replace the first.
        prefs.SetInt("coinCount", 7);
        prefs.Backup();
        prefs.SetInt("coinCount", 8);
        // No CommitFrame stands between the set and this call, so a backup of 8 shows that Backup
        // takes the pending sets with it.
        if (c.backup != BackupState::None) prefs.Backup();
        prefs.SetInt("coinCount", 9);
        prefs.CommitFrame();
    }
    // Backup builds its copy under the .tmp name, and none of it may remain once it is done.
    EXPECT_FALSE(fs::exists(backup + ".tmp"));
    if (c.backup == BackupState::None) fs::remove(backup);
    if (c.backup == BackupState::Damaged) WriteFile(backup, "also not a database, sorry");
    if (c.backup == BackupState::Good) {
        EXPECT_EQ(Prefs(backup).GetInt("coinCount"), 8);
    }
    // Read only after the check above has opened the backup as a store, since opening one can
    // change its bytes. Without a backup this is an empty string.
    const std::string backupBytes = ReadFile(backup);

    std::string damaged = ReadFile(path_);
    // The fill below covers bytes 4096 to 8191, so a shorter file would be written past its end.
    ASSERT_GE(damaged.size(), 8192u);
    if (c.corruptPageOnly) {
        // Keep the header, wreck the page that holds the table.
        std::fill(damaged.begin() + 4096, damaged.begin() + 8192, '\xab');
    } else {
        // Without SQLite's header the file is not taken for a database at all, whereas the wrecked
        // page leaves a header that looks sound.
        damaged = std::string(5000, 'z') + " not a database";
    }
    WriteFile(path_, damaged);

    Log::Capture log;
    // The whole recovery happens in this constructor: the damaged file is moved aside, then the
    // backup is restored or a fresh store is started.
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
    if (c.expectedCoins < 0) {
        EXPECT_FALSE(prefs.HasKey("coinCount"));
    } else {
        EXPECT_EQ(prefs.GetInt("coinCount"), c.expectedCoins);
    }
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(path_ + " is damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(path_ + ".broken-1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.logSays), std::string::npos) << lines[0];

    EXPECT_EQ(ReadFile(path_ + ".broken-1"), damaged) << "the damaged file must be kept as it was";
    // Restoring copies the backup and leaves it in place, and a backup too damaged to use is not
    // touched at this point either.
    if (c.backup != BackupState::None) {
        EXPECT_EQ(ReadFile(backup), backupBytes);
    }
    // An unusable backup is moved aside only when a new one is about to take its name. Overwriting
    // it would destroy what might still be saved from it.
    if (c.backup == BackupState::Damaged) {
        // The first backup of the fresh store keeps the unusable one aside.
        prefs.SetInt("coinCount", 10);
        prefs.Backup();
        EXPECT_EQ(ReadFile(backup + ".broken-1"), backupBytes);
        EXPECT_EQ(Prefs(backup).GetInt("coinCount"), 10);
    }

    // The recovered store works like any other.
    prefs.SetInt("coinCount", 11);
    prefs.CommitFrame();
    EXPECT_EQ(Prefs(path_).GetInt("coinCount"), 11);
}

// Row names become part of the test names, so they must be unique and made of letters and digits
// only. The rows that expect -1 are those without a usable backup.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDamageTest,
    ::testing::Values(
        DamageCase{"GarbageWithBackup", false, BackupState::Good, 8, "restored the backup"},
        DamageCase{"CorruptPageWithBackup", true, BackupState::Good, 8, "restored the backup"},
        DamageCase{"GarbageWithoutBackup", false, BackupState::None, -1, "fresh store (no backup)"},
        DamageCase{"GarbageWithDamagedBackup", false, BackupState::Damaged, -1, "damaged too"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, AnUnusablePathLeavesAWorkingStoreInMemory) {
    // A plain file in the place of the parent folder makes the open fail for every user, root
    // included, which permission bits would not do.
    WriteFile(dir_ + "/file", "a file where a folder should be");
    const std::string path = dir_ + "/file/prefs.db";
    Log::Capture log;
    Prefs prefs(path);
    EXPECT_FALSE(prefs.IsPersistent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("cannot open " + path)) << log.Lines()[0];
    EXPECT_TRUE(log.Contains("memory only")) << log.Lines()[0];

    prefs.SetInt("coinCount", 3);
    prefs.SetString("selectedBall", "Sprites/Ball/starBall");
    // With no file behind the store, these three calls must neither lose the values in memory nor
    // log a line each time.
    prefs.CommitFrame();
    prefs.Checkpoint();
    prefs.Backup();
    EXPECT_EQ(prefs.GetInt("coinCount"), 3);
    EXPECT_EQ(prefs.GetString("selectedBall"), "Sprites/Ball/starBall");
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A save that lost its contents in any way comes back from the backup, with one line, and no
// file is deleted on the way: what was there is moved aside.
struct LossCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. It runs after the
    // store is closed and leaves the folder as the loss would.
    void (*lose)(const std::string& path);
    const char* logSays;
    const char* movedAside;  // the name the lost file is kept under, or null
    /// A store without values is opened as one before it is found empty, which sets its
    /// journal mode: it is kept with its (no) values, not byte for byte.
    bool keptByteForByte = true;
};

class PrefsLossTest : public PrefsStoreTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(PrefsLossTest, TheBackupComesBackWithOneLineAndNothingIsDeleted) {
    const LossCase& c = GetParam();
    const std::string backup = path_ + ".bak";
    {
        Prefs prefs(path_);
        // Value 6 goes into the backup and 7 only into the store, so reading 6 later shows that
        // the backup was used.
        prefs.SetInt("totalUnlockedLevels", 6);
        prefs.Backup();
        prefs.SetInt("totalUnlockedLevels", 7);
        prefs.CommitFrame();
    }
    const std::string backupBytes = ReadFile(backup);
    c.lose(path_);
    // Taken after the loss, so that only what the recovery does to the files is compared.
    const auto before = Snapshot(dir_);

    Log::Capture log;
    {
        Prefs prefs(path_);
        EXPECT_TRUE(prefs.IsPersistent());
        EXPECT_EQ(prefs.GetInt("totalUnlockedLevels"), 6);
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(path_ + " " + c.logSays), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("restored the backup " + backup), std::string::npos) << lines[0];
        // Null where no main file was left to move.
        if (c.movedAside) {
            EXPECT_NE(lines[0].find(std::string("moved it to ") + path_ + c.movedAside),
                      std::string::npos)
                << lines[0];
        }
        if (c.keptByteForByte) {
            ExpectNothingDeleted(before, Snapshot(dir_));
        } else {
            // A row with keptByteForByte false must name movedAside, since the name is added to
            // the path here without a check for null.
            Prefs kept(path_ + c.movedAside);
            EXPECT_TRUE(kept.IsPersistent());
            EXPECT_FALSE(kept.HasKey("totalUnlockedLevels"));
        }
        EXPECT_EQ(ReadFile(backup), backupBytes);

        // The next win backs up the restored progress, not an empty store.
        prefs.SetInt("totalUnlockedLevels", 8);
        // Backs up without a commit first. Both files hold 8 once the scope ends, because closing
        // the store writes what is pending.
        prefs.Backup();
    }
    EXPECT_EQ(Prefs(backup).GetInt("totalUnlockedLevels"), 8);
    EXPECT_EQ(Prefs(path_).GetInt("totalUnlockedLevels"), 8);
}

void RemoveStore(const std::string& path) {
    // The side files must go too: a -wal left without its main file is a case of its own, with its
    // own log text. Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(path + suffix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsLossTest,
    ::testing::Values(LossCase{"Missing", RemoveStore, "is missing", nullptr},
                      LossCase{"MissingButItsLogLeft",
                               [](const std::string& path) {
                                   // The log of a killed run, whose file was then removed.
                                   std::string log;
                                   {
                                       Prefs prefs(path);
                                       prefs.SetInt("totalUnlockedLevels", 30);
                                       prefs.CommitFrame();
                                       // The log is read while the store is open, because SQLite
                                       // checkpoints and deletes it when the last connection
                                       // closes. Put back alone afterwards, it looks like the
                                       // remains of a killed run.
                                       log = ReadFile(path + "-wal");
                                   }
                                   RemoveStore(path);
                                   WriteFile(path + "-wal", log);
                               },
                               "is missing; moved its log to", nullptr},
                      LossCase{"ZeroLength",
                               [](const std::string& path) {
                                   RemoveStore(path);
                                   WriteFile(path, "");
                               },
                               "is empty", ".broken-1"},
                      LossCase{"StoreWithoutValues",
                               [](const std::string& path) {
                                   RemoveStore(path);
                                   // Creates the table but no rows, so the file is a valid
                                   // database and only its lack of values shows the loss.
                                   ExecRaw(path,
                                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                                           "kind INTEGER NOT NULL, value) WITHOUT ROWID");
                               },
                               "holds no values", ".broken-1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file without a backup is an ordinary first start and stays silent. An empty one means
// that something was there, so it is reported even though the outcome is the same fresh store.
TEST_F(PrefsStoreTest, AZeroLengthFileWithoutABackupStartsAFreshStoreWithOneLine) {
    WriteFile(path_, "");
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(path_ + " is empty; started a fresh store (no backup)"))
        << log.Lines()[0];
    prefs.SetInt("coinCount", 2);
    prefs.CommitFrame();
    EXPECT_EQ(Prefs(path_).GetInt("coinCount"), 2);
}

// Here the missing main file does not pass silently, as the backup beside it shows that there was
// a store once. The unusable backup stays where it is until the first new Backup moves it aside.
TEST_F(PrefsStoreTest, AMissingFileBesideADamagedBackupKeepsTheBackupAside) {
    const std::string backup = path_ + ".bak";
    WriteFile(backup, "not a database either");
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(path_ + " is missing; started a fresh store (the backup " + backup +
                             " is damaged"))
        << log.Lines()[0];
    prefs.SetInt("totalUnlockedLevels", 2);
    prefs.Backup();
    EXPECT_EQ(ReadFile(backup + ".broken-1"), "not a database either");
    EXPECT_EQ(Prefs(backup).GetInt("totalUnlockedLevels"), 2);
}

// A file that cannot be opened for writing (here a folder in its place) leaves the game on the
// backup's values in memory; nothing on disk changes, so the backup survives every win.
TEST_F(PrefsStoreTest, AnUnopenableFileRunsOnTheBackupInMemoryAndNeverReplacesIt) {
    const std::string backup = path_ + ".bak";
    {
        Prefs prefs(path_);
        prefs.SetInt("totalUnlockedLevels", 9);
        prefs.SetString("selectedBall", "Sprites/Ball/starBall");
        prefs.Backup();
    }
    // The folder can take the name only once the main file is gone. SQLite cannot open a folder as
    // a database, whatever rights the user has.
    RemoveStore(path_);
    fs::create_directory(path_);
    WriteFile(path_ + "/inside", "a folder's own file");
    const auto before = Snapshot(dir_);

    Log::Capture log;
    {
        Prefs prefs(path_);
        EXPECT_FALSE(prefs.IsPersistent());
        EXPECT_EQ(prefs.GetInt("totalUnlockedLevels"), 9);
        EXPECT_EQ(prefs.GetString("selectedBall"), "Sprites/Ball/starBall");
        ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(log.Contains("cannot open " + path_)) << log.Lines()[0];
        EXPECT_TRUE(log.Contains("using the backup " + backup + " in memory only"))
            << log.Lines()[0];

        prefs.SetInt("totalUnlockedLevels", 10);
        prefs.CommitFrame();
        prefs.Backup();
        EXPECT_EQ(prefs.GetInt("totalUnlockedLevels"), 10);
        EXPECT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    }
    // Compared for equality, so besides keeping every file the store may not have added one. The
    // snapshot skips the folder, hence the separate check of the file inside it.
    EXPECT_EQ(Snapshot(dir_), before);
    EXPECT_EQ(ReadFile(path_ + "/inside"), "a folder's own file");
}

// A read-only data folder: the file itself is read (it is newer than the backup) and nothing
// is written. The store runs in a child without the rights to write, as a player would.
TEST_F(PrefsStoreTest, AReadOnlyFolderRunsOnTheFileItselfInMemory) {
    {
        Prefs prefs(path_);
        prefs.SetInt("totalUnlockedLevels", 4);
        prefs.Backup();
        prefs.SetInt("totalUnlockedLevels", 5);
        prefs.CommitFrame();
    }
    const auto before = Snapshot(dir_);
    for (const auto& [name, bytes] : before)
        ASSERT_EQ(chmod((dir_ + "/" + name).c_str(), 0444), 0);
    // Without write permission on the folder SQLite cannot create its side files either, so making
    // the files read-only would not be enough.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);

    // The child sends its findings as text, because a failed expectation in it would not count in
    // the parent.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Root is not held back by permission bits, so a child running as root gives up its rights
        // first. The group goes before the user, since after setuid the process may no longer
        // change its group. Exit code 77 tells the parent to skip the test.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        std::string report;
        {
            Log::Capture log;
            Prefs prefs(path_);
            // to_string turns the bool into a number, so the parent looks for 0 and not for
            // "false".
            report += "persistent=" + std::to_string(prefs.IsPersistent()) + "\n";
            report += "levels=" + std::to_string(prefs.GetInt("totalUnlockedLevels")) + "\n";
            prefs.SetInt("totalUnlockedLevels", 6);
            prefs.CommitFrame();
            prefs.Backup();
            for (const std::string& line : log.Lines())
                report += line + "\n";
        }
        if (write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            _exit(2);
        // _exit ends the child here. Returning would run the teardown in it and remove the folder
        // under the parent.
        _exit(0);
    }
    // As long as the parent held a write end of its own, the read loop below would never come to
    // the end of the pipe.
    close(fds[1]);
    std::string report;
    char buffer[4096];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // while the parent waits for its exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Comes before the checks that may leave the test, because the teardown cannot empty a folder
    // without write permission.
    chmod(dir_.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop the rights to write here";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // 5 is in the file alone: the backup would have given 4, and 6 was set only after this
    // reading.
    EXPECT_NE(report.find("persistent=0\nlevels=5\n"), std::string::npos) << report;
    EXPECT_NE(report.find("cannot open " + path_), std::string::npos) << report;
    EXPECT_NE(report.find("using its values in memory only\n"), std::string::npos) << report;
    // Two lines are the child's own findings, which leaves exactly one for the log.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << "one line only:\n" << report;
    EXPECT_EQ(Snapshot(dir_), before);
}

// A backup killed half-way leaves its unfinished copy and that copy's journal: the next start
// removes those two, and only those.
TEST_F(PrefsStoreTest, TheNextStartTidiesWhatAKilledBackupLeft) {
    const std::string backup = path_ + ".bak";
    {
        Prefs prefs(path_);
        prefs.SetInt("totalUnlockedLevels", 3);
        prefs.Backup();
    }
    const std::string backupBytes = ReadFile(backup);
    WriteFile(backup + ".tmp", std::string(4096, '\0') + "half a copy");
    WriteFile(backup + ".tmp-journal", "a journal of the half copy");
    // These names merely resemble the two leftovers. They would be lost if the cleanup went by a
    // prefix and not by the exact names.
    for (const char* keep : {".tmp.mine", ".tmp-wal", ".tmpx"})
        WriteFile(backup + keep, keep);

    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_EQ(prefs.GetInt("totalUnlockedLevels"), 3);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(fs::exists(backup + ".tmp"));
    EXPECT_FALSE(fs::exists(backup + ".tmp-journal"));
    for (const char* keep : {".tmp.mine", ".tmp-wal", ".tmpx"})
        EXPECT_EQ(ReadFile(backup + keep), keep);
    EXPECT_EQ(ReadFile(backup), backupBytes);

    // A new backup uses the .tmp names again, so it must work after the cleanup and leave no
    // journal.
    prefs.SetInt("totalUnlockedLevels", 4);
    prefs.Backup();
    EXPECT_EQ(Prefs(backup).GetInt("totalUnlockedLevels"), 4);
    EXPECT_FALSE(fs::exists(backup + ".tmp-journal"));
}

// A pipe may deliver fewer bytes than asked for, so this reads on until the int is whole. It
// returns false at the end of the pipe or on an error, and `value` may then be partly overwritten.
bool ReadInt(int fd, int& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The child commits frame after frame and reports each one after CommitFrame returns; killed
// at an arbitrary point, it must leave every reported frame on disk and no partial frame.
TEST_F(PrefsStoreTest, AKilledProcessKeepsEveryCommittedFrameAndNoHalfFrame) {
    // The letter follows the frame number, so neighbouring frames differ: frame 26 gives 'a' again
    // and frame 27 'b'. Parent and child use the same function, so the parent can work out what
    // any frame must have stored.
    const auto payload = [](int frame) {
        return std::string(300, static_cast<char>('a' + frame % 26));
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Opened after the fork, since an SQLite connection must not be carried from one process
        // into another.
        Prefs prefs(path_);
        for (int i = 1; i < 10'000'000; ++i) {
            // Each frame overwrites two keys and adds one of its own. A half-written frame would
            // leave the counter, the k keys and the payload disagreeing.
            prefs.SetInt("frame", i);
            prefs.SetInt("k" + std::to_string(i), i);
            prefs.SetString("payload", payload(i));
            prefs.CommitFrame();
            // Sent only after CommitFrame has returned, so every number in the pipe stands for a
            // frame that must survive.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
        }
        _exit(3);
    }
    close(fds[1]);
    int last = 0;
    int frame = 0;
    // ReadInt fills `frame` and not `last`, so a failed read cannot spoil the last number
    // received. The loop also ends if the child dies before 300 frames.
    while (last < 300 && ReadInt(fds[0], frame))
        last = frame;
    ASSERT_GE(last, 300) << "the child stopped early";
    // SIGKILL cannot be caught, so no destructor runs in the child and nothing closes its store.
    kill(child, SIGKILL);
    // Frames reported between the last read and the kill count as committed too.
    while (ReadInt(fds[0], frame))
        last = frame;
    close(fds[0]);
    int status = 0;
    // Waits until the child is gone before opening the file, so that none of its locks remain. A
    // child that ended by itself fails the next check.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    Log::Capture log;
    Prefs prefs(path_);
    // What a killed process leaves behind is a normal state to start from, so it must not be
    // reported as damage.
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    const int stored = prefs.GetInt("frame");
    // The kill may fall between a commit and its report: with 412 reported last, the file may hold
    // 412 or 413.
    EXPECT_GE(stored, last);
    EXPECT_LE(stored, last + 1) << "the child cannot be more than one frame past its report";
    int missing = 0;
    // Each comparison that fails adds 1 to the count, and the default of -1 equals no frame
    // number.
    for (int i = 1; i <= stored; ++i)
        missing += prefs.GetInt("k" + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0) << "frames up to " << stored << " are incomplete";
    // A key beyond the stored counter would be part of a frame that was never completed.
    EXPECT_FALSE(prefs.HasKey("k" + std::to_string(stored + 1)));
    EXPECT_EQ(prefs.GetString("payload"), payload(stored));
}

}  // namespace
}  // namespace zv
