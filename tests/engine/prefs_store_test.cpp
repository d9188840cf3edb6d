#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Runs one statement on the file through a connection of its own, as another program would.
void ExecRaw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "zv_prefs_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/prefs.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(PrefsStoreTest, AbsentKeysGiveDefaultsAndAMissingFileIsCreatedSilently) {
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(prefs.IsPersistent());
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

struct Value {
    enum Kind { Int, Float, String } kind;
    int i = 0;
    float f = 0.f;
    std::string s;
};

bool SameFloat(float a, float b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST_F(PrefsStoreTest, ValuesOfEveryKindRoundTripExactlyThroughTheFile) {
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
        check(prefs, "in memory");
        // No CommitFrame: closing the store writes what is pending.
    }
    Log::Capture log;
    Prefs reopened(path_);
    check(reopened, "after reopen");
    EXPECT_TRUE(log.Lines().empty());
}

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
    const Attempt attempts[] = {
        {"coinCount", "float", "int"}, {"coinCount", "string", "int"},
        {"timer", "int", "float"},     {"timer", "string", "float"},
        {"oldDate", "int", "string"},  {"oldDate", "float", "string"},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(std::string(a.key) + " as " + a.setAs);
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
    prefs.SetInt("coinCount", 40);
    prefs.SetString("ball3Unlocked", "x");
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
    prefs.SetInt("coinCount", 10);
    prefs.SetInt("glassBoostCount", 1);
    Log::Capture log;
    prefs.CommitFrame();
    EXPECT_TRUE(log.Contains("cannot save to " + path_)) << ::testing::PrintToString(log.Lines());
    prefs.CommitFrame();
    EXPECT_EQ(log.Lines().size(), 1u) << "a failing store logs once, not every frame";
    EXPECT_EQ(prefs.GetInt("coinCount"), 10);
    {
        Prefs other(path_);
        EXPECT_EQ(other.GetInt("coinCount"), 40);
        EXPECT_FALSE(other.HasKey("glassBoostCount"));
    }

    // The sets stayed queued and land whole once the write can succeed again.
    ExecRaw(path_, "DROP TRIGGER poison");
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
    fs::copy_file(path_, copy);
    EXPECT_FALSE(Prefs(copy).HasKey("totalUnlockedLevels"));
    fs::remove(copy);

    prefs.Checkpoint();
    fs::copy_file(path_, copy);
    EXPECT_EQ(Prefs(copy).GetInt("totalUnlockedLevels"), 12);
}

TEST_F(PrefsStoreTest, StoredValuesThatFitNoKindAreSkippedWithOneLine) {
    {
        Prefs prefs(path_);
        prefs.SetInt("coinCount", 4);
    }
    ExecRaw(path_,
            "INSERT INTO prefs VALUES('tooBig', 0, 4294967296), ('textInt', 0, 'abc'), "
            "('doubleTooBig', 1, 1e300), ('unknownKind', 7, 1)");
    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_EQ(prefs.GetInt("coinCount"), 4);
    for (const char* key : {"tooBig", "textInt", "doubleTooBig", "unknownKind"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("skipped 4 stored values")) << log.Lines()[0];
}

enum class BackupState { None, Good, Damaged };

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
        prefs.SetInt("coinCount", 7);
        prefs.Backup();
        prefs.SetInt("coinCount", 8);
        if (c.backup != BackupState::None) prefs.Backup();
        prefs.SetInt("coinCount", 9);
        prefs.CommitFrame();
    }
    EXPECT_FALSE(fs::exists(backup + ".tmp"));
    if (c.backup == BackupState::None) fs::remove(backup);
    if (c.backup == BackupState::Damaged) WriteFile(backup, "also not a database, sorry");
    if (c.backup == BackupState::Good) {
        EXPECT_EQ(Prefs(backup).GetInt("coinCount"), 8);
    }
    const std::string backupBytes = ReadFile(backup);

    std::string damaged = ReadFile(path_);
    ASSERT_GE(damaged.size(), 8192u);
    if (c.corruptPageOnly) {
        // Keep the header, wreck the page that holds the table.
        std::fill(damaged.begin() + 4096, damaged.begin() + 8192, '\xab');
    } else {
        damaged = std::string(5000, 'z') + " not a database";
    }
    WriteFile(path_, damaged);

    Log::Capture log;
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
    if (c.backup != BackupState::None) {
        EXPECT_EQ(ReadFile(backup), backupBytes);
    }

    // The recovered store works like any other.
    prefs.SetInt("coinCount", 11);
    prefs.CommitFrame();
    EXPECT_EQ(Prefs(path_).GetInt("coinCount"), 11);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDamageTest,
    ::testing::Values(
        DamageCase{"GarbageWithBackup", false, BackupState::Good, 8, "restored the backup"},
        DamageCase{"CorruptPageWithBackup", true, BackupState::Good, 8, "restored the backup"},
        DamageCase{"GarbageWithoutBackup", false, BackupState::None, -1, "fresh store (no backup)"},
        DamageCase{"GarbageWithDamagedBackup", false, BackupState::Damaged, -1, "damaged too"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, AnUnusablePathLeavesAWorkingStoreInMemory) {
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
    prefs.CommitFrame();
    prefs.Checkpoint();
    prefs.Backup();
    EXPECT_EQ(prefs.GetInt("coinCount"), 3);
    EXPECT_EQ(prefs.GetString("selectedBall"), "Sprites/Ball/starBall");
    EXPECT_EQ(log.Lines().size(), 1u);
}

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
    const auto payload = [](int frame) {
        return std::string(300, static_cast<char>('a' + frame % 26));
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Prefs prefs(path_);
        for (int i = 1; i < 10'000'000; ++i) {
            prefs.SetInt("frame", i);
            prefs.SetInt("k" + std::to_string(i), i);
            prefs.SetString("payload", payload(i));
            prefs.CommitFrame();
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
        }
        _exit(3);
    }
    close(fds[1]);
    int last = 0;
    int frame = 0;
    while (last < 300 && ReadInt(fds[0], frame))
        last = frame;
    ASSERT_GE(last, 300) << "the child stopped early";
    kill(child, SIGKILL);
    // Frames reported between the last read and the kill count as committed too.
    while (ReadInt(fds[0], frame))
        last = frame;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    Log::Capture log;
    Prefs prefs(path_);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    const int stored = prefs.GetInt("frame");
    EXPECT_GE(stored, last);
    EXPECT_LE(stored, last + 1) << "the child cannot be more than one frame past its report";
    int missing = 0;
    for (int i = 1; i <= stored; ++i)
        missing += prefs.GetInt("k" + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0) << "frames up to " << stored << " are incomplete";
    EXPECT_FALSE(prefs.HasKey("k" + std::to_string(stored + 1)));
    EXPECT_EQ(prefs.GetString("payload"), payload(stored));
}

}  // namespace
}  // namespace zv
