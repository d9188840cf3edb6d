// Reading level files: a good file, and one line naming the file, the field and the fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/level/build/LevelFile.h"

using namespace zv;

namespace {

// Text that Parse accepts whole, with a variant of most choices: one wall given by points and one
// by center and size, one solution entry given by board and one by world. Its numbers also have to
// agree with one another: two solution entries stay within the bumperCount of 3, and
// bumpersForTreeStar 2 lies from 0 to 3. Changing one number here can turn the good file into a
// refused one.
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

// Parse takes the text itself, so no file is needed on disk. The name passed beside it still
// counts: level04.json has to agree with the level 4 in the text.
TEST(LevelFile, AGoodFileReadsEveryField) {
    auto d = LevelFile::Parse(kGood, "level04.json");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->level, 4);
    EXPECT_EQ(d->screens, 2);
    // The text has no key for topY; it is derived, and comes to 37.5 for a file with two screens.
    EXPECT_FLOAT_EQ(d->topY(), 37.5f);
    EXPECT_EQ(d->bumperCount, 3);
    EXPECT_EQ(d->bumpersForTreeStar, 2);
    EXPECT_FLOAT_EQ(d->dropX, -2.5f);
    // The one string "right" becomes two flags, so both are checked: the named side is set and the
    // other stays off.
    EXPECT_TRUE(d->right);
    EXPECT_FALSE(d->left);
    EXPECT_FLOAT_EQ(d->reentryX, 1.5f);
    ASSERT_EQ(d->walls.size(), 2u);
    // The kind is not written in the file; it follows from the keys a wall uses. Points make a
    // Chain, center with size makes a Box.
    EXPECT_EQ(d->walls[0].kind, LevelData::Wall::Kind::Chain);
    EXPECT_EQ(d->walls[1].kind, LevelData::Wall::Kind::Box);
    EXPECT_FLOAT_EQ(d->walls[1].angle, 15);
    // The slide is optional, so the test stops here when it is absent instead of reading its speed
    // through nothing.
    ASSERT_TRUE(d->cup.slide);
    EXPECT_FLOAT_EQ(d->cup.slide->speed, 1.5f);
    EXPECT_TRUE(d->cup.lids);
    ASSERT_EQ(d->sawGroups.size(), 1u);
    EXPECT_EQ(d->sawGroups[0].saws.size(), 2u);
    EXPECT_FLOAT_EQ(d->sawGroups[0].saws[0].radius, 0.6f);  // the default
    ASSERT_EQ(d->solution.size(), 2u);
    // The key chosen for the height decides the flag: "board": 12.7 gives y 12.7 with
    // boardRelative set, while "world": 3.2 in the second entry leaves it off.
    EXPECT_TRUE(d->solution[0].boardRelative);
    EXPECT_FLOAT_EQ(d->solution[0].y, 12.7f);
    EXPECT_FALSE(d->solution[1].boardRelative);
}

// A hint that only switches dangers off lists no bumper, while the player's own solution
// still needs some; an absent list means the hint places the solution.
TEST(LevelFile, AnEmptyHintListPlacesNoBumperAndAnAbsentOnePlacesTheSolution) {
    // The JSON object is left open on purpose. The three variants below add their own tail and the
    // closing brace, so they differ in nothing but the hint.
    const std::string head = R"({"level": 25, "bumperCount": 2, "bumpersForTreeStar": 1,
        "cup": {"position": [0, 2.6]}, "solution": [{"x": 1, "board": 9}])";
    auto absent = LevelFile::Parse(head + "}", "level25.json");
    auto empty = LevelFile::Parse(head + R"(, "hint": []})", "level25.json");
    auto own = LevelFile::Parse(head + R"(, "hint": [{"x": -2, "world": 3}]})", "level25.json");
    ASSERT_TRUE(absent && empty && own);
    ASSERT_EQ(absent->hintSolution().size(), 1u);
    EXPECT_FLOAT_EQ(absent->hintSolution()[0].x, 1);
    // The solution in the same text holds one bumper, so an empty result shows that the empty list
    // was kept apart from an absent one and did not fall back to the solution.
    EXPECT_TRUE(empty->hintSolution().empty());
    ASSERT_EQ(own->hintSolution().size(), 1u);
    EXPECT_FLOAT_EQ(own->hintSolution()[0].x, -2);
    EXPECT_FALSE(own->hintSolution()[0].boardRelative);
}

TEST(LevelFile, AFaultIsRefusedWithOneLineNamingFileFieldAndFault) {
    // The field is the path expected in the log line, with indexes such as walls[0].points; what
    // is a fragment of the fault's wording, not the whole of it.
    struct Case {
        const char* json;
        const char* field;
        const char* what;
    };
    // The texts with level 0 and with screens 3 lack a cup as well, yet they expect their own
    // field in the single line. A reader that looked for the cup first would fail them.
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
        // A new capture for each case, so that the count below holds the lines of this case alone.
        Log::Capture log;
        std::string error;
        EXPECT_FALSE(LevelFile::Parse(c.json, "level02.json", &error)) << c.json;
        // Stops the test on a wrong count, since the next step takes the first line and there may
        // be none.
        ASSERT_EQ(log.Lines().size(), 1u) << c.json;
        const std::string line = log.Lines()[0];
        EXPECT_NE(line.find("level02.json"), std::string::npos) << line;
        // The spaces on both sides make the match exact: "cup" is not found in "cup.position", nor
        // "level" in "level02.json".
        EXPECT_NE(line.find(std::string(" ") + c.field + " "), std::string::npos) << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        // The caller's error text has to be the logged line itself, word for word.
        EXPECT_EQ(error, line);
    }
}

// Joins n copies with commas for the inside of a JSON list: Repeat("7", 3) gives "7, 7, 7", and n
// of 0 gives an empty string. The separator goes before each item but the first, as JSON allows no
// trailing comma.
std::string Repeat(const std::string& item, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? ", " : "") + item;
    return out;
}

// What no level needs and a file from outside may hold: too many of anything, numbers beyond
// range, a level number that its name contradicts, keys given twice, keys that would break the
// log line. Each is refused with one line naming the field.
TEST(LevelFile, OutlandishFilesAreRefusedNamingTheField) {
    // An open object again, good once closed with a brace, as the end of this test checks. That
    // way a refusal below comes from what the case adds.
    const std::string head = R"({"level": 2, "bumperCount": 2, "bumpersForTreeStar": 1,
        "cup": {"position": [0, 1]})";
    // This wall and the saw and group after it are well formed by themselves, so that their number
    // is the only fault when they are repeated. The saw also serves as a spike wheel and as a
    // gear.
    const std::string wall = R"({"center": [0, 5], "size": [1, 1]})";
    const std::string saw = R"({"position": [0, 5]})";
    const std::string group = R"({"position": [0, 5], "saws": [{"position": [1, 0]}]})";
    struct Case {
        const char* name;
        std::string json;
        std::string field;
        std::string what;
        // Agrees with the level 2 in head; a case names another file only to make the two
        // disagree.
        const char* file = "level02.json";
    };
    // List cases sit just past their limits: 201 for 200, 101 for 100, 51 for 50. Points repeat in
    // pairs, so 101 repeats give 202. The 100000 sevens are not valid solution entries either, yet
    // the count must be the fault named. The integers are picked to look valid if cut to 32 bits:
    // 4294967298 is 2^32 + 2 and would become level 2, and -4294967295 would become 1. In the
    // nested key case the first wall's empty points are a fault too, but the repeated key has to
    // be reported first.
    const Case cases[] = {
        {"walls", head + R"(, "walls": [)" + Repeat(wall, 201) + "]}", "walls",
         "lists 201 items (at most 200)"},
        {"wall points",
         head + R"(, "walls": [{"points": [)" + Repeat("[0, 5], [1, 5]", 101) + "]}]}",
         "walls[0].points", "lists 202 items (at most 200)"},
        {"spikes", head + R"(, "spikes": [)" + Repeat(R"({"position": [0, 1]})", 201) + "]}",
         "spikes", "at most 200"},
        {"saws", head + R"(, "saws": [)" + Repeat(saw, 101) + "]}", "saws", "at most 100"},
        {"saw groups", head + R"(, "sawGroups": [)" + Repeat(group, 51) + "]}", "sawGroups",
         "at most 50"},
        {"saws of a group",
         head + R"(, "sawGroups": [{"position": [0, 5], "saws": [)" + Repeat(saw, 101) + "]}]}",
         "sawGroups[0].saws", "at most 100"},
        {"spike wheels", head + R"(, "spikeWheels": [)" + Repeat(saw, 101) + "]}", "spikeWheels",
         "at most 100"},
        {"gears", head + R"(, "gears": [)" + Repeat(saw, 51) + "]}", "gears", "at most 50"},
        {"barriers",
         head + R"(, "barriers": [)" + Repeat(R"({"from": [0, 1], "to": [1, 1]})", 51) + "]}",
         "barriers", "at most 50"},
        {"solution", head + R"(, "solution": [)" + Repeat("7", 100000) + "]}", "solution",
         "more bumpers than bumperCount"},
        {"hint", head + R"(, "hint": [)" + Repeat(R"({"x": 0, "world": 1})", 3) + "]}", "hint",
         "more bumpers than bumperCount"},
        {"a file past 1 MiB", head + std::string(1 << 20, ' ') + "}", "(file)",
         "larger than 1 MiB"},
        {"level past int", R"({"level": 4294967298, "bumperCount": 1})", "level", "out of range"},
        {"level past int64", R"({"level": 18446744073709551615})", "level", "out of range"},
        {"allowance below int", R"({"level": 2, "bumperCount": -4294967295})", "bumperCount",
         "out of range"},
        {"a number past double", R"({"level": 1e400})", "level", "a number out of range"},
        {"a point past double", head + R"(, "walls": [{"points": [[0, 1], [2, -1e999]]}]})",
         "walls[0].points[1][1]", "a number out of range"},
        {"another level's number", head + "}", "level", "is 2, but the file's name is for level 7",
         "level07.json"},
        {"a key twice", head + R"(, "bumperCount": 3})", "bumperCount", "is given twice"},
        {"a nested key twice", head + R"(, "walls": [{"points": []}, {"size": [1, 1],
             "center": [0, 1], "size": [2, 2]}]})",
         "walls[1].size", "is given twice"},
        {"a key with a line break", head + R"(, "sawz\nLevel file x is refused: forged": 1})",
         "sawz\\nLevel file x is refused: forged", "is not a known field"},
        {"a key with a control byte", head + R"(, "a\u0007\u001b[2J": 1})", "a\\x07\\x1b[2J",
         "is not a known field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        std::string error;
        EXPECT_FALSE(LevelFile::Parse(c.json, c.file, &error));
        ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
        const std::string line = log.Lines()[0];
        // Searching backwards from position 0 can only match at the start, so this is a test for a
        // prefix. The field must follow the fixed wording directly and end with a space: a line
        // about "walls[0]" does not pass for "walls".
        EXPECT_EQ(
            line.rfind(std::string("Level file ") + c.file + " is refused: " + c.field + " ", 0),
            0u)
            << line;
        EXPECT_NE(line.find(c.what), std::string::npos) << line;
        // Keys come from the file and are repeated in the line, so control characters have to
        // arrive there escaped. A raw line break would let a key start what looks like a second
        // log line.
        EXPECT_EQ(line.find_first_of("\n\r\x07\x1b"), std::string::npos) << line;
        EXPECT_EQ(error, line);
    }
    // The same files under names that stand for no level, or for their own.
    EXPECT_TRUE(LevelFile::Parse(head + "}", "level02.json"));
    // No level number in this name, so there is nothing for the level 2 in the text to contradict.
    EXPECT_TRUE(LevelFile::Parse(head + "}", "my level.json"));
    // A single digit does not count as a level's file name: level 2 is accepted here, whereas
    // level07.json was refused for the same text.
    EXPECT_TRUE(LevelFile::Parse(head + "}", "/levels/level7.json"));
}

// The menu reads every level file for its allowance and the level scene reads its own again:
// a refused file is said once, until it is refused for another reason.
TEST(LevelFile, ARefusalIsSaidOnceARun) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("zv-levelfile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "level05.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load reads it. Both bumpersForTreeStar and the cup are left out, which gives the file
    // a second fault to show once the first is mended.
    std::ofstream(path) << R"({"level": 5, "bumperCount": 1})";
    // One capture for the whole test: the counts below add up over the loads, first 1, then 2.
    Log::Capture log;
    EXPECT_FALSE(LevelFile::Load(path));
    EXPECT_FALSE(LevelFile::Load(path));
    EXPECT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    // Opening the stream again empties the old file. With the allowance now given, the reason
    // changes to the missing cup, and a changed reason is logged although the path is the same.
    std::ofstream(path) << R"({"level": 5, "bumperCount": 1, "bumpersForTreeStar": 1})";
    EXPECT_FALSE(LevelFile::Load(path));
    EXPECT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("cup is missing"));

    // A file too large is read no further than the limit.
    std::ofstream(path) << std::string(3 << 20, ' ');
    // Three MiB of blanks are not valid JSON either, so the line expected next shows that the size
    // is judged first.
    EXPECT_FALSE(LevelFile::Load(path));
    EXPECT_TRUE(log.Contains(path + " is refused: (file) is larger than 1 MiB"));
    // A directory exists but has no text to read, which gives a fault of its own instead of one
    // about JSON.
    EXPECT_FALSE(LevelFile::Load(dir.string()));
    EXPECT_TRUE(log.Contains(dir.string() + " is refused: (file) cannot be read"));
    // The checks above are all EXPECT, which carry on after a failure, so the directory is removed
    // even then.
    fs::remove_all(dir);
}

TEST(LevelFile, AMissingFileIsRefusedToo) {
    Log::Capture log;
    // Load has to return empty for a path that does not exist, and the log line still names the
    // file.
    EXPECT_FALSE(LevelFile::Load("/nonexistent/level99.json"));
    EXPECT_TRUE(log.Contains("level99.json"));
}

TEST(LevelFile, EveryShippedLevelReads) {
    std::vector<int> levels = LevelFile::Available();
    for (int n : levels) {
        auto d = LevelFile::Load(LevelFile::PathFor(n));
        // A refused file ends the test here, with its path in the message, because the next line
        // reads through d.
        ASSERT_TRUE(d) << LevelFile::PathFor(n);
        // The number that led to the path must be the one written inside the file.
        EXPECT_EQ(d->level, n);
    }
}

}  // namespace
