// Every shipped level file is proved by simulation: its solution wins from each Go moment the
// checker tries, and the level is not won without bumpers; its whole hint wins from each moment
// too, and where the hint first switches dangers off, those dangers are in its bumpers' way.
#include <gtest/gtest.h>

#include <string>

#include "app/LevelChecker.h"
#include "engine/core/Log.h"
#include "game/level/build/LevelFile.h"

using namespace zv;

namespace {

class LevelsCheck : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }
};

TEST_P(LevelsCheck, SolutionWinsFromEveryStartAndNoBumpersDoNot) {
    const LevelChecker::Result r = LevelChecker::Check(GetParam());
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_GT(r.starts, 0);
    EXPECT_EQ(r.wins, r.starts) << "the solution lost from some Go moments";
    EXPECT_FALSE(r.baselineWin) << "the level is won without any bumper";
    EXPECT_EQ(r.hintWins, r.hintStarts) << "the whole hint lost from some Go moments";
    if (r.hintStopsDangersFirst) {
        EXPECT_TRUE(r.dangersMatter())
            << "the hint's bumpers win at every start with the dangers still on";
    }
    EXPECT_TRUE(r.passed());
}

INSTANTIATE_TEST_SUITE_P(LevelFiles, LevelsCheck, ::testing::ValuesIn(LevelFile::Available()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
