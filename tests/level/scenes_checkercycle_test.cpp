// The checker spreads its starts over the longest rhythm of a level's moving parts: a start
// that only ever meets one phase of a gate or a barrier proves nothing about the others.
#include <gtest/gtest.h>

#include "app/LevelChecker.h"
#include "game/level/build/LevelFile.h"

namespace zv {
namespace {

struct Case {
    const char* name;
    const char* parts;  // the level file's moving parts
    float cycle;
};

TEST(CheckerCycle, CoversEveryRhythmOfTheLevel) {
    const Case cases[] = {
        {"nothing moves", "", 1.f},
        {"a gear gate: two movements of a pause and 108 degrees",
         R"("gears": [{"position": [0, 10], "pause": 4, "step": 2}])", 2 * (4 + 0.9f)},
        {"a barrier: dead, then live for 2 s",
         R"("barriers": [{"from": [-1, 8], "to": [1, 8], "delay": 3.5}])", 5.5f},
        {"the longest wins",
         R"("barriers": [{"from": [-1, 8], "to": [1, 8], "delay": 1}], "gears": [{"position": [0, 10], "pause": 1, "step": 3}])",
         2 * (1 + 0.6f)},
        {"capped at 20 s", R"("barriers": [{"from": [-1, 8], "to": [1, 8], "delay": 40}])", 20.f},
    };
    for (const Case& c : cases) {
        std::string text =
            R"({"level": 30, "bumperCount": 2, "bumpersForTreeStar": 1, "drop": {"x": 0}, "cup": {"position": [0, 2.6]})";
        if (*c.parts) text += std::string(", ") + c.parts;
        text += "}";
        auto d = LevelFile::Parse(text, "cycle.json");
        ASSERT_TRUE(d) << c.name;
        EXPECT_NEAR(LevelChecker::LongestCycle(*d), c.cycle, 1e-4) << c.name;
    }
}

}  // namespace
}  // namespace zv
