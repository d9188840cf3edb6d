// Reading level files: a good file, and one line naming the file, the field and the fault.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/level/build/LevelFile.h"

using namespace zv;

namespace {

const char* kGood = R"({
  "level": 4, "screens": 2, "bumperCount": 3, "bumpersForTreeStar": 2,
  "drop": {"x": -2.5}, "reentry": {"side": "right", "x": 1.5},
  "walls": [ {"points": [[-5.6, 40], [-5.6, 0]]}, {"center": [0, 10], "size": [2, 0.4], "angle": 15} ],
  "cup": {"position": [3, 2.5], "slide": {"left": -3, "right": 3, "speed": 1.5}, "lids": true,
          "lidOpen": 1.5, "lidClose": 2.5},
  "spikes": [ {"position": [-3, 1], "width": 4} ],
  "saws": [ {"position": [0, 30], "radius": 0.7} ],
  "sawGroups": [ {"id": 1, "position": [0, 25], "rotating": true, "rotationZ": -2,
                  "saws": [ {"position": [1.5, 0]}, {"position": [-1.5, 0]} ]} ],
  "solution": [ {"x": 3.314163, "board": 12.7}, {"x": -1.52, "world": 3.2} ]
})";

TEST(LevelFile, AGoodFileReadsEveryField) {
    auto d = LevelFile::Parse(kGood, "level04.json");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->level, 4);
    EXPECT_EQ(d->screens, 2);
    EXPECT_FLOAT_EQ(d->topY(), 37.5f);
    EXPECT_EQ(d->bumperCount, 3);
    EXPECT_EQ(d->bumpersForTreeStar, 2);
    EXPECT_FLOAT_EQ(d->dropX, -2.5f);
    EXPECT_TRUE(d->right);
    EXPECT_FALSE(d->left);
    EXPECT_FLOAT_EQ(d->reentryX, 1.5f);
    ASSERT_EQ(d->walls.size(), 2u);
    EXPECT_EQ(d->walls[0].kind, LevelData::Wall::Kind::Chain);
    EXPECT_EQ(d->walls[1].kind, LevelData::Wall::Kind::Box);
    EXPECT_FLOAT_EQ(d->walls[1].angle, 15);
    ASSERT_TRUE(d->cup.slide);
    EXPECT_FLOAT_EQ(d->cup.slide->speed, 1.5f);
    EXPECT_TRUE(d->cup.lids);
    ASSERT_EQ(d->sawGroups.size(), 1u);
    EXPECT_EQ(d->sawGroups[0].saws.size(), 2u);
    EXPECT_FLOAT_EQ(d->sawGroups[0].saws[0].radius, 0.6f);  // the default
    ASSERT_EQ(d->solution.size(), 2u);
    EXPECT_TRUE(d->solution[0].boardRelative);
    EXPECT_FLOAT_EQ(d->solution[0].y, 12.7f);
    EXPECT_FALSE(d->solution[1].boardRelative);
}

// A hint that only switches dangers off lists no bumper, while the player's own solution
// still needs some; an absent list means the hint places the solution.
TEST(LevelFile, AnEmptyHintListPlacesNoBumperAndAnAbsentOnePlacesTheSolution) {
    const std::string head = R"({"level": 25, "bumperCount": 2, "bumpersForTreeStar": 1,
        "cup": {"position": [0, 2.6]}, "solution": [{"x": 1, "board": 9}])";
    auto absent = LevelFile::Parse(head + "}", "level25.json");
    auto empty = LevelFile::Parse(head + R"(, "hint": []})", "level25.json");
    auto own = LevelFile::Parse(head + R"(, "hint": [{"x": -2, "world": 3}]})", "level25.json");
    ASSERT_TRUE(absent && empty && own);
    ASSERT_EQ(absent->hintSolution().size(), 1u);
    EXPECT_FLOAT_EQ(absent->hintSolution()[0].x, 1);
    EXPECT_TRUE(empty->hintSolution().empty());
    ASSERT_EQ(own->hintSolution().size(), 1u);
    EXPECT_FLOAT_EQ(own->hintSolution()[0].x, -2);
    EXPECT_FALSE(own->hintSolution()[0].boardRelative);
}

TEST(LevelFile, AFaultIsRefusedWithOneLineNamingFileFieldAndFault) {
    struct Case {
        const char* json;
        const char* field;
        const char* what;
    };
    const Case cases[] = {
        {"{", "(json)", "not valid JSON"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1})", "cup", "is missing"},
        {R"({"level": 0, "bumperCount": 1, "bumpersForTreeStar": 1})", "level", "from 1 to 50"},
        {R"({"level": 2, "screens": 3, "bumperCount": 1, "bumpersForTreeStar": 1})", "screens",
         "1 or 2"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 2, "cup": {"position": [0,1]}})",
         "bumpersForTreeStar", "from 0 to bumperCount"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,1]},
             "walls": [{"points": [[0, 1]]}]})",
         "walls[0].points", "at least two points"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [9,1]}})",
         "cup.position", "outside the board"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,1]},
             "solution": [{"x": 1, "board": 2, "world": 3}]})",
         "solution[0]", "exactly one of"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,1]},
             "solution": [{"x": 1, "board": 2}, {"x": 2, "board": 3}]})",
         "solution", "more bumpers than bumperCount"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,"a"]}})",
         "cup.position[1]", "must be a number"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,1]},
             "sawz": []})",
         "sawz", "not a known field"},
        {R"({"level": 2, "bumperCount": 1, "bumpersForTreeStar": 1, "cup": {"position": [0,1]},
             "reentry": {"side": "up"}})",
         "reentry.side", "\"left\""},
    };
    for (const Case& c : cases) {
        Log::Capture log;
        std::string error;
        EXPECT_FALSE(LevelFile::Parse(c.json, "level02.json", &error)) << c.json;
        ASSERT_EQ(log.Lines().size(), 1u) << c.json;
        const std::string line = log.Lines()[0];
        EXPECT_NE(line.find("level02.json"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(" ") + c.field + " "), std::string::npos) << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        EXPECT_EQ(error, line);
    }
}

TEST(LevelFile, AMissingFileIsRefusedToo) {
    Log::Capture log;
    EXPECT_FALSE(LevelFile::Load("/nonexistent/level99.json"));
    EXPECT_TRUE(log.Contains("level99.json"));
}

TEST(LevelFile, EveryShippedLevelReads) {
    std::vector<int> levels = LevelFile::Available();
    for (int n : levels) {
        auto d = LevelFile::Load(LevelFile::PathFor(n));
        ASSERT_TRUE(d) << LevelFile::PathFor(n);
        EXPECT_EQ(d->level, n);
    }
}

}  // namespace
