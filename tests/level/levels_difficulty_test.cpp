// The difficulty measure: its gates over a game's figures, a trap and a covered cup found on a
// real level scene, and the same numbers whatever the number of processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/LevelDifficulty.h"
#include "engine/core/Log.h"
#include "game/level/build/LevelScene.h"
#include "support/Shell.h"

using namespace zv;

namespace {

using zv::test::CommandOutput;

using Row = LevelDifficulty::Row;

/// Wins out of 100,000 layouts for the level with index `i` (0 for level 1) on a curve that
/// falls by a fifteenth a level: each block's median far under the one before, the last
/// block's at 0.068 of the first's.
int CurveWins(int i) {
    return static_cast<int>(std::lround(20000 * std::pow(0.935, i)));
}

/// Fifty levels on that curve, with good margins and no trap: every gate holds.
std::vector<Row> Curve() {
    std::vector<Row> rows(50);
    for (int i = 0; i < 50; ++i) {
        Row& r = rows[static_cast<size_t>(i)];
        r.level = i + 1;
        r.layouts = 100000;
        r.layoutWins = CurveWins(i);
        r.margin03Runs = r.margin06Runs = 100;
        r.margin03Wins = 90;
        r.margin06Wins = 50;
    }
    return rows;
}

TEST(DifficultyGates, EachFaultFailsItsOwnGate) {
    struct Case {
        const char* what;
        void (*change)(std::vector<Row>&);
        const char* gate;  // the one gate that fails; null: all pass
    };
    const Case cases[] = {
        {"a falling curve", [](std::vector<Row>&) {}, nullptr},
        {"a stall", [](std::vector<Row>& r) { r[20].stalls = 1; }, "no stall in any run"},
        {"a cup a little under a button", [](std::vector<Row>& r) { r[3].cupCovered = 0.01f; },
         "the cup never under a button or bar"},
        {"the re-entry under the bar", [](std::vector<Row>& r) { r[3].reentryCovered = 1; },
         "the re-entry point never under a button or bar"},
        {"a tight solution", [](std::vector<Row>& r) { r[7].margin03Wins = 79; },
         "margin at 0.3 of at least 80%"},
        {"a loose-handed solution", [](std::vector<Row>& r) { r[7].margin06Wins = 34; },
         "margin at 0.6 of at least 35%"},
        {"levels 21-30 easier than 11-20",
         [](std::vector<Row>& r) {
             for (size_t i = 20; i < 30; ++i)
                 r[i].layoutWins = CurveWins(12);
         },
         "the median of each block of ten never rises"},
        {"a finale block barely harder than 31-40",
         [](std::vector<Row>& r) {
             for (size_t i = 40; i < 50; ++i)
                 r[i].layoutWins = CurveWins(36);
         },
         "the last block's median under a tenth of the first's"},
        {"one late level easier than the first block's median",
         [](std::vector<Row>& r) { r[44].layoutWins = 19000; },
         "no level of 41-50 above the median of 1-10"},
        {"level 50 easier than five others",
         [](std::vector<Row>& r) { r[49].layoutWins = CurveWins(43); },
         "level 50 among the five hardest"},
        {"two rest levels three apart",
         [](std::vector<Row>& r) {
             r[11].layoutWins = CurveWins(9);
             r[14].layoutWins = CurveWins(12);
         },
         "a rest level at most once in five levels"},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows = Curve();
        c.change(rows);
        for (const auto& g : LevelDifficulty::Gates(rows)) {
            const bool shouldFail = c.gate && g.name == c.gate;
            EXPECT_EQ(g.passed, !shouldFail) << c.what << ": " << g.name << " " << g.detail;
        }
    }
    // Without all fifty levels the curve is not judged, the levels still are.
    std::vector<Row> some = Curve();
    some.resize(10);
    some[2].stalls = 2;
    const auto gates = LevelDifficulty::Gates(some);
    bool stallGate = false;
    for (const auto& g : gates) {
        EXPECT_NE(g.name, "level 50 among the five hardest");
        if (g.name == "no stall in any run") {
            stallGate = true;
            EXPECT_FALSE(g.passed);
            EXPECT_EQ(g.detail, "3 (2)");
        }
    }
    EXPECT_TRUE(stallGate);
}

class DifficultyScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        dir_ =
            std::filesystem::temp_directory_path() / ("zv-difficulty-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        unsetenv("ZORVANE_LEVELS_DIR");
        LevelScene::RegisterAll();  // the shipped levels again for whoever runs next
        std::filesystem::remove_all(dir_);
        Log::SetQuiet(false);
    }
    void Use(int level, const std::string& text) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.json", level);
        std::ofstream(dir_ / name) << text;
        setenv("ZORVANE_LEVELS_DIR", dir_.c_str(), 1);
        LevelScene::RegisterAll();
    }
    std::filesystem::path dir_;
};

// The ball drops onto a flat ledge and stays there: a stall in every run, and no win. The cup
// stands low at the right, its bowl down in the row of buttons by Go; the re-entry marker is in
// the open.
TEST_F(DifficultyScene, ALedgeStallsEveryRunAndACupUnderGoIsCovered) {
    Use(3, R"({"level": 3, "bumperCount": 0, "bumpersForTreeStar": 0,
        "drop": {"x": -4.4}, "reentry": {"side": "none", "x": -4.4},
        "walls": [{"points": [[-5.55, 0], [-5.55, 20]]}, {"points": [[5.55, 0], [5.55, 20]]},
                  {"center": [-4.3, 10], "size": [2.4, 0.4]}],
        "cup": {"position": [4.4, 1.2]},
        "spikes": [{"position": [0, 0.3], "width": 10}]})");
    const Row r = LevelDifficulty::RunTask(3, LevelDifficulty::Kind::Random, 0, 2, 14);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.layouts, 2);
    EXPECT_EQ(r.layoutWins, 0);
    EXPECT_EQ(r.stalls, 2);
    ASSERT_FALSE(r.stallPlaces.empty());
    EXPECT_NEAR(r.stallPlaces[0].x, -4.4f, 0.3f);
    EXPECT_NEAR(r.stallPlaces[0].y, 10.2f + 0.52f, 0.1f);  // on the ledge's top
    EXPECT_GT(r.cupCovered, 0.2f);
    EXPECT_EQ(r.reentryCovered, 0.f);

    // The same ledge as a slope sheds the ball into the spikes: a loss, not a stall.
    Use(3, R"({"level": 3, "bumperCount": 0, "bumpersForTreeStar": 0,
        "drop": {"x": -4.4}, "reentry": {"side": "none", "x": -4.4},
        "walls": [{"points": [[-5.55, 0], [-5.55, 20]]}, {"points": [[5.55, 0], [5.55, 20]]},
                  {"points": [[-5.55, 11], [-3.0, 9.6]]}],
        "cup": {"position": [0.5, 2.6]},
        "spikes": [{"position": [0, 0.3], "width": 10}]})");
    const Row slope = LevelDifficulty::RunTask(3, LevelDifficulty::Kind::Random, 0, 2, 14);
    EXPECT_EQ(slope.stalls, 0);
    EXPECT_EQ(slope.layoutWins, 0);
    EXPECT_EQ(slope.cupCovered, 0.f);
}

// Every run draws from the seed and its own number, and the runs are cut into fixed tasks:
// one process or three give the same figures.
TEST(DifficultyCommand, SameNumbersOnOneProcessOrThree) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zv-diffjobs-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    const std::string base = "env -u DISPLAY ZORVANE_DATA_DIR=" + data.string() + " " +
                             ZORVANE_BINARY_DIR "/zorvane check-levels --difficulty 3 2 " +
                             "--layouts 60 --json --plot " + (data / "plot.png").string() +
                             " 2>/dev/null";
    auto figures = [](const std::string& out) {
        nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
        if (!j.is_object()) return nlohmann::json();
        j.erase("seconds");
        for (auto& row : j["levels"])
            row.erase("sim_seconds");
        return j;
    };
    const nlohmann::json one = figures(CommandOutput("ZORVANE_JOBS=1 " + base));
    const nlohmann::json three = figures(CommandOutput("ZORVANE_JOBS=3 " + base));
    EXPECT_TRUE(std::filesystem::exists(data / "plot.png"));
    std::filesystem::remove_all(data);
    ASSERT_TRUE(one.is_object());
    ASSERT_EQ(one["levels"].size(), 2u);
    EXPECT_EQ(one["levels"][0]["level"], 2);  // in level order
    for (const auto& row : one["levels"]) {
        EXPECT_GE(row["layouts"].get<int>(), 60);
        for (const char* key :
             {"random_win_share", "margin_03", "margin_06", "cup_covered", "reentry_covered"}) {
            EXPECT_GE(row[key].get<double>(), 0) << key;
            EXPECT_LE(row[key].get<double>(), 1) << key;
        }
        EXPECT_TRUE(row["stalls"].is_number_integer());
        EXPECT_GT(row["margin_03"].get<double>(), 0.5) << "the shipped solutions win";
    }
    EXPECT_EQ(one, three);
}

}  // namespace
