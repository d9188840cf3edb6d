// Every shipped level file is proved by simulation: its solution wins from each Go moment the
// checker tries, and the level is not won without bumpers.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/scenes/LevelChecker.h"
#include "game/scenes/LevelFile.h"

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
    EXPECT_TRUE(r.passed());
}

INSTANTIATE_TEST_SUITE_P(LevelFiles, LevelsCheck, ::testing::ValuesIn(LevelFile::Available()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
