// The attempt's record on disk: it reads back exactly as written, a malformed record, one from
// a newer game or for a level the game lacks is refused with one line naming the file and the
// field, and the kept records: the level's best run is replaced only by a faster one, and the
// last ten attempts stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/level/replay/ReplayRecord.h"
#include "game/level/replay/ReplayStore.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using Step = ReplayRecord::Step;

// Comparing bytes is stricter than ==: 0.0f and -0.0f are equal by value but differ in the sign
// bit, so a record that lost the minus sign would fail here. A NaN with the same bits would also
// count as equal.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// A record with one action of every kind, its numbers chosen to be hard to write exactly.
ReplayRecord Everything() {
    // format is left at its default, which the malformed cases below expect to be written as 1.
    ReplayRecord r;
    r.version = "1.0.0";
    r.level = 7;
    r.levelFile = "0123456789abcdef";
    // This is the largest 64-bit unsigned value. A reader that went through a double, with its 53
    // bits of precision, would round it to 2^64 and lose it.
    r.seed = 18446744073709551615u;
    // Arguments left out stay zero or false, so each call below names just what its kind of action
    // carries. Calls must come in frame order, since a frame lower than the one before it is
    // refused on reading.
    auto add = [&](Step s, int f, Vec2 p = {}, int bumper = 0, int which = 0, float value = 0,
                   bool late = false) {
        ReplayRecord::Action a;
        a.step = s;
        a.frame = f;
        a.point = p;
        a.bumper = bumper;
        a.which = which;
        a.value = value;
        a.late = late;
        r.actions.push_back(a);
    };
    add(Step::TimeScale, 1, {}, 0, 0, 0.25f);
    add(Step::Place, 2, {-1.52f, 3.2f});
    // Negative zero catches a writer that drops the sign.
    add(Step::Place, 2, {0.1f, -0.0f});
    add(Step::Press, 3, {531, 902}, 1);
    add(Step::Drag, 4, {532.33333f, 1e-7f}, 1);
    // nextafter gives the float just above 540, written as 540.00006. With fewer digits it would
    // read back as 540 itself.
    add(Step::Drag, 5, {std::nextafter(540.f, 600.f), -123456.789f}, 1);
    // The x here is the smallest normal float, which needs its exponent kept. The frame jumps from
    // 5 to 9, so this move is stored in the path with a step of 4.
    add(Step::Drag, 9, {1.17549435e-38f, 7}, 1);
    add(Step::Drag, 9, {2, 3}, 0);  // another bumper: a path of its own
    add(Step::Release, 10, {}, 1);
    add(Step::ScrollBegin, 11, {700, 300});
    // The three scroll moves share one entry in the text, just as bumper 1's three drags do. That
    // is why the 24 actions here become 20 entries, and why the drawer action at frame 20 is
    // actions[10] in the malformed cases.
    add(Step::ScrollDrag, 11, {700, 310.5f});
    add(Step::ScrollDrag, 11, {701, 320.25f});
    add(Step::ScrollDrag, 13, {702, 900});
    add(Step::ScrollEnd, 14);
    // For a drawer, which is 1 for open and 0 for closed. For the boost on the next line it picks
    // from bigWin, bowlingBall and bombs, so 2 is written as bombs.
    add(Step::Drawer, 20, {}, 0, 1);
    add(Step::Boost, 21, {}, 0, 2);
    add(Step::Drawer, 22, {}, 0, 0);
    add(Step::Go, 30);
    add(Step::Hint, 40);
    add(Step::Hint, 40, {}, 0, 0, 0, true);
    // The value of a clock action is written as "seconds", and the malformed cases search for that
    // 30.
    add(Step::Clock, 40, {}, 0, 0, 30, true);
    add(Step::Retry, 41);
    add(Step::TimeScale, 50, {}, 0, 0, 0);
    add(Step::Inset, 52, {}, 0, 0, 120);
    r.outcome.won = true;
    // The outcome's frame must not come before the last action, which is at frame 52. One of the
    // malformed cases lowers it to 12 to break this rule.
    r.outcome.frame = 900;
    r.outcome.attempt = 2;
    r.outcome.time = 10507;
    r.outcome.stars = 2;
    r.outcome.by = "bomb";
    r.outcome.at = {0.59004915f, -7.3580275f};
    r.outcome.bodies = "00ff00ff00ff00ff";
    return r;
}

// Checks every field one by one instead of the text, so a failure names the field and, through the
// trace, the action. Floats go through SameBits because EXPECT_EQ would let a lost sign of zero
// pass.
void ExpectSame(const ReplayRecord& a, const ReplayRecord& b) {
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.levelFile, b.levelFile);
    EXPECT_EQ(a.seed, b.seed);
    // An assertion, not an expectation: the loop indexes both lists by the length of the first, so
    // unequal lengths must end the function here.
    ASSERT_EQ(a.actions.size(), b.actions.size());
    for (size_t i = 0; i < a.actions.size(); ++i) {
        SCOPED_TRACE("action " + std::to_string(i));
        const ReplayRecord::Action &x = a.actions[i], &y = b.actions[i];
        EXPECT_EQ(x.step, y.step);
        EXPECT_EQ(x.frame, y.frame);
        EXPECT_EQ(x.late, y.late);
        EXPECT_EQ(x.bumper, y.bumper);
        EXPECT_EQ(x.which, y.which);
        EXPECT_TRUE(SameBits(x.point.x, y.point.x)) << x.point.x << " " << y.point.x;
        EXPECT_TRUE(SameBits(x.point.y, y.point.y)) << x.point.y << " " << y.point.y;
        EXPECT_TRUE(SameBits(x.value, y.value));
    }
    EXPECT_EQ(a.outcome.won, b.outcome.won);
    EXPECT_EQ(a.outcome.frame, b.outcome.frame);
    EXPECT_EQ(a.outcome.attempt, b.outcome.attempt);
    EXPECT_EQ(a.outcome.time, b.outcome.time);
    EXPECT_EQ(a.outcome.stars, b.outcome.stars);
    EXPECT_EQ(a.outcome.by, b.outcome.by);
    EXPECT_TRUE(SameBits(a.outcome.at.x, b.outcome.at.x));
    EXPECT_TRUE(SameBits(a.outcome.at.y, b.outcome.at.y));
    EXPECT_EQ(a.outcome.bodies, b.outcome.bodies);
}

TEST(ReplayRecordFile, ReadsBackBitForBitAndStaysSmall) {
    const ReplayRecord r = Everything();
    const std::string text = r.ToJson();
    std::string error;
    std::optional<ReplayRecord> back = ReplayRecord::Parse(text, "t.json", &error);
    // Stops the test on a refusal, because the next lines dereference the result.
    ASSERT_TRUE(back) << error;
    ExpectSame(r, *back);
    // Writing the parsed record again must give the same text, so a load followed by a save
    // changes nothing.
    EXPECT_EQ(back->ToJson(), text);
    // A drag's moves travel as one path; the other bumper's move starts a path of its own.
    EXPECT_NE(text.find(R"("path":[532.3333,1e-07,1,540.00006,-123456.79,4,)"), std::string::npos)
        << text;
    // The limit guards the folding of moves into paths: a writer that gave each move its own entry
    // would make the text grow.
    EXPECT_LT(text.size(), 1100u) << text;
}

TEST(ReplayRecordFile, MalformedRecordsAreRefusedNamingTheFileAndTheField) {
    Log::SetQuiet(true);
    const std::string good = Everything().ToJson();
    // Makes one broken record by replacing the first match in the good text. The match depends on
    // the writer's exact key order and lack of spaces, so a change in the format shows up as a
    // failed search here, and the text then comes back unaltered.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    struct Case {
        std::string text;
        std::string says;  // after "Replay bad.json is refused: "
    };
    // Each entry breaks one thing and leaves the rest readable. Where a list or object is replaced
    // by 7, the old one moves to a spare key so the text stays valid JSON. The path case adds one
    // number to eight: x, y and two groups of three make 8, and 9 no longer fits.
    const Case cases[] = {
        {"{\"format\": 1", "(record) is not valid JSON"},
        {"[1, 2]", "(record) must be a JSON object"},
        {with("\"format\":1,", ""), "format is missing"},
        {with("\"format\":1", "\"format\":\"1\""), "format must be a whole number"},
        {with("\"format\":1", "\"format\":2"),
         "format is 2: made by a newer game (this one reads 1)"},
        {with("\"version\":\"1.0.0\"", "\"version\":\"1.0\\n0\""),
         "version must be a version number"},
        {with("\"level\":7", "\"level\":0"), "level must be from 1 to 1000"},
        {with("\"levelFile\":\"0123456789abcdef\"", "\"levelFile\":\"x\""),
         "levelFile must be 16 hex digits"},
        {with("\"seed\":18446744073709551615", "\"seed\":-3"),
         "seed must be a whole number of at least 0"},
        {good.substr(0, good.size() / 2), "(record) is not valid JSON"},
        {with("\"actions\":[", "\"actions\":7,\"x\":["), "actions must be a list"},
        {with("{\"f\":1,\"do\":\"timeScale\"", "{\"f\":0,\"do\":\"timeScale\""),
         "actions[0].f must be from 1 to"},
        {with("\"f\":30,\"do\":\"go\"", "\"f\":3,\"do\":\"go\""),
         "actions[13].f comes before the action above it"},
        {with("\"do\":\"retry\"", "\"do\":\"teleport\""), "actions[17].do is not an action"},
        {with("\"at\":[-1.52,3.2]", "\"at\":[-1.52]"), "actions[1].at must be two numbers"},
        {with("\"at\":[-1.52,3.2]", "\"at\":[-1.52,\"3\"]"), "actions[1].at[1] must be a number"},
        {with("\"do\":\"press\",\"bumper\":1,", "\"do\":\"press\","),
         "actions[3].bumper is missing"},
        {with("\"path\":[532.3333,1e-07,1,", "\"path\":[532.3333,1e-07,1,5,"),
         "actions[4].path must be x, y, then frames, x, y"},
        {with("\"path\":[532.3333,1e-07,1,", "\"path\":[532.3333,1e-07,-1,"),
         "actions[4].path[2] must be from 0 to"},
        {with("\"boost\":\"bombs\"", "\"boost\":\"rocket\""),
         "actions[11].boost must be bigWin, bowlingBall or bombs"},
        {with("\"open\":true", "\"open\":1"), "actions[10].open must be true or false"},
        {with("\"seconds\":30", "\"seconds\":1e300"), "actions[16].seconds must be a finite"},
        {with("\"late\":true,\"do\":\"clock\"", "\"late\":\"yes\",\"do\":\"clock\""),
         "actions[16].late must be true or false"},
        {with("\"outcome\":{", "\"outcome\":7,\"o\":{"), "outcome must be an object"},
        {with("\"result\":\"won\"", "\"result\":\"drawn\""), "outcome.result must be won or lost"},
        {with("\"stars\":2", "\"stars\":4"), "outcome.stars must be from 1 to 3"},
        {with("\"time\":10507,", ""), "outcome.time is missing"},
        {with("\"frame\":900", "\"frame\":12"), "outcome.frame comes before the last action"},
        {with("\"by\":\"bomb\"", "\"by\":\"rocket\""),
         "outcome.by must be ball, bowlingBall or bomb"},
        {with("\"at\":[0.59004915,-7.3580275]", "\"at\":[0.5,null]"),
         "outcome.at[1] must be a number"},
        {with("\"bodies\":\"00ff00ff00ff00ff\"", "\"bodies\":\"00FF00FF00FF00FF\""),
         "outcome.bodies must be 16 hex digits"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReplayRecord::Parse(c.text, "bad.json", &error)) << c.says;
        // rfind with position 0 tests for a prefix, so an entry may stop early, as "must be from 1
        // to" does, without fixing the upper limit.
        EXPECT_EQ(error.rfind("Replay bad.json is refused: " + c.says, 0), 0u)
            << "wanted: " << c.says << "\ngot:    " << error;
        // A line break inside the refused version must not reach the message and split it.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Gives each test an empty store in a folder of its own. The store's folder is set through a
// static call and outlives the fixture object, so TearDown has to reset it before deleting the
// files.
class ReplayFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // The process id keeps test processes running at the same time out of each other's folder.
        // The path is cleared but not created, so tests that go straight to Keep rely on the store
        // to create it.
        folder_ = fs::temp_directory_path() / ("zv-replays-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        ReplayStore::SetFolder(folder_.string());
    }
    void TearDown() override {
        ReplayStore::SetFolder("");
        fs::remove_all(folder_);
    }
    // The seed serves as a name tag: tests read it back to tell which attempt was kept. A lost
    // attempt gets time 0, which would beat any win if times were compared without looking at the
    // result.
    static ReplayRecord Attempt(int level, bool won, int time, int seed) {
        ReplayRecord r = Everything();
        r.level = level;
        r.outcome.won = won;
        r.outcome.time = won ? time : 0;
        r.seed = static_cast<uint64_t>(seed);
        return r;
    }
    fs::path folder_;
};

TEST_F(ReplayFolder, AFileForALevelTheGameLacksOrTooBigIsRefused) {
    fs::create_directories(folder_);
    const fs::path file = folder_ / "ninety-nine.json";
    ReplayRecord r = Everything();
    r.level = 99;
    // Save is expected to succeed even for a level the game lacks; the refusal belongs to Load.
    ASSERT_TRUE(r.Save(file.string()));
    std::string error;
    EXPECT_FALSE(ReplayRecord::Load(file.string(), &error));
    EXPECT_EQ(error, "Replay " + file.string() +
                         " is refused: level names level 99, which this game does not have");

    // The same record with a known level loads, which shows that the level number alone caused the
    // refusal above.
    r.level = 7;
    ASSERT_TRUE(r.Save(file.string()));
    EXPECT_TRUE(ReplayRecord::Load(file.string(), &error)) << error;

    // One byte over the limit. The stream is a temporary, so the file is flushed and closed before
    // Load opens it. The expected message speaks of size, not of bad JSON, though spaces alone
    // would be that too.
    std::ofstream(file, std::ios::binary) << std::string(ReplayRecord::kMaxBytes + 1, ' ');
    EXPECT_FALSE(ReplayRecord::Load(file.string(), &error));
    EXPECT_NE(error.find("is refused: (file) is larger than any record"), std::string::npos);
    EXPECT_FALSE(ReplayRecord::Load((folder_ / "missing.json").string(), &error));
    EXPECT_NE(error.find("is refused: (file) cannot be read"), std::string::npos);
}

TEST_F(ReplayFolder, TheBestRunIsReplacedOnlyByAFasterOne) {
    struct Step {
        bool won;
        int time;
        bool best;  // whether it became the best
    };
    // Seeds run from 1 to 7 along this list. The win of 2000 (seed 2) becomes the best, 2500 is
    // slower, an equal 2000 does not replace it, 1999 (seed 6) does, and neither the losses nor
    // the final 3000 change anything.
    const Step steps[] = {{false, 0, false},   {true, 2000, true}, {true, 2500, false},
                          {true, 2000, false}, {false, 0, false},  {true, 1999, true},
                          {true, 3000, false}};
    int seed = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(ReplayStore::Keep(Attempt(7, s.won, s.time, ++seed)), s.best) << seed;
        std::optional<ReplayRecord> best = ReplayStore::Best(7);
        // The first attempt is a loss, so there is no best until seed 2. Asserting it also
        // protects the dereferences after the loop.
        ASSERT_EQ(best.has_value(), seed >= 2);
    }
    EXPECT_EQ(ReplayStore::Best(7)->outcome.time, 1999);
    EXPECT_EQ(ReplayStore::Best(7)->seed, 6u) << "the faster run, not a later equal one";
    EXPECT_FALSE(ReplayStore::Best(8)) << "another level keeps its own";

    // A best run that can no longer be read gives way to the next win.
    std::ofstream(ReplayStore::BestPath(7)) << "{";
    // 5000 is slower than the 1999 kept before, so it can win only because the damaged file no
    // longer counts.
    EXPECT_TRUE(ReplayStore::Keep(Attempt(7, true, 5000, 99)));
    EXPECT_EQ(ReplayStore::Best(7)->seed, 99u);
}

TEST_F(ReplayFolder, TheLastTenAttemptsStay) {
    // Levels cycle through 2, 3 and 1 and wins alternate with losses, so the ten are counted
    // across all levels and results, not per level or for wins alone.
    for (int i = 1; i <= 13; ++i)
        ReplayStore::Keep(Attempt(1 + i % 3, i % 2 == 0, 1000 + i, i));
    const std::vector<std::string> recent = ReplayStore::Recent();
    ASSERT_EQ(recent.size(), 10u);
    for (size_t k = 0; k < recent.size(); ++k) {
        std::optional<ReplayRecord> r = ReplayRecord::Load(recent[k]);
        ASSERT_TRUE(r);
        // With 13 attempts kept in order, index 0 holds seed 13 and index 9 holds seed 4; seeds 1
        // to 3 have been dropped.
        EXPECT_EQ(r->seed, 13 - k) << "newest first";
    }
    ReplayStore::SetFolder("");
    EXPECT_FALSE(ReplayStore::Keep(Attempt(1, true, 1, 1))) << "no folder, nothing kept";
    EXPECT_TRUE(ReplayStore::Recent().empty());
}

}  // namespace
}  // namespace zv
