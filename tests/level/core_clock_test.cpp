// The level clock's text and best times, and the star rating kept at a win.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "game/level/play/Star.h"
#include "game/online/Leaderboard.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class ClockTest : public LevelPlayFixture {
  protected:
    /// Runs the clock's frame that ends at `seconds` and returns what it shows.
    std::string ShowAt(float seconds) {
        timer->time = seconds - Time::kFrame;
        world.Frame();
        return timer->timeText->text;
    }
};

TEST_F(ClockTest, ShowsMinutesSecondsAndHundredths) {
    Build();
    world.Frame();
    struct Case {
        float seconds;
        const char* text;
        int packed;
    };
    for (Case c : {Case{59.999f, "0:59:99", 5999}, Case{65.07f, "1:05:07", 10507},
                   Case{600.f, "10:00:00", 100000}, Case{9.05f, "0:09:05", 905}}) {
        EXPECT_EQ(ShowAt(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(timer->minutes * 10000 + timer->seconds * 100 + timer->milliseconds, c.packed);
        // The leaderboard renders the packed value the same way.
        EXPECT_EQ(Leaderboard::CalculateIntToStringTime(c.packed), c.text);
    }
    EXPECT_EQ(timer->levelText->text, "Level 7");
}

struct BestCase {
    const char* name;
    int stored;     // 0: no time yet
    float seconds;  // the winning attempt
    int expected;   // stored afterwards
};

class BestTimeTest : public ClockTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestTimeTest, KeepsOnlyABetterTime) {
    const BestCase c = GetParam();
    if (c.stored) prefs.SetInt("Level7Time", c.stored);
    Build();
    world.Frame();
    ShowAt(c.seconds);
    timer->GetTime();
    EXPECT_FALSE(timer->timing);
    EXPECT_EQ(prefs.GetInt("Level7Time"), c.expected);
    // The clock no longer runs.
    const float stopped = timer->time;
    world.Frames(3);
    EXPECT_EQ(timer->time, stopped);
}

INSTANTIATE_TEST_SUITE_P(Wins, BestTimeTest,
                         ::testing::Values(BestCase{"first", 0, 83.5f, 12350},
                                           BestCase{"slower", 4000, 59.999f, 4000},
                                           BestCase{"equal", 5999, 59.999f, 5999},
                                           BestCase{"faster", 10000, 59.999f, 5999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockTest, ResetRestartsFromZeroAndAHintVideoAddsThirtySeconds) {
    Build();
    world.Frames(30);
    timer->ResetTimer();
    timer->time += 30.f;  // what a paid hint video does
    world.Frame();
    EXPECT_EQ(timer->timeText->text, "0:30:01");
}

struct StarCase {
    int bumpers;
    int stored;
    int expected;
    bool two, three;
};

class StarTest : public LevelPlayFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, RatesByBumpersAndNeverLowersTheStoredRating) {
    const StarCase c = GetParam();
    if (c.stored) prefs.SetInt("Level7Stars", c.stored);
    Build({.bumpersForTreeStar = 2});
    world.Frame();
    gameplay->bumperCount = c.bumpers;
    starsObj->SetActive(true);  // shown at the end of the win animation
    world.Frames(2);
    EXPECT_EQ(prefs.GetInt("Level7Stars"), c.expected);
    EXPECT_TRUE(winStars->oneStar);
    EXPECT_EQ(winStars->twoStar, c.two);
    EXPECT_EQ(winStars->threeStar, c.three);
}

INSTANTIATE_TEST_SUITE_P(
    Ratings, StarTest,
    ::testing::Values(StarCase{0, 0, 3, true, true}, StarCase{1, 0, 3, true, true},
                      StarCase{2, 0, 3, true, true}, StarCase{3, 0, 2, true, false},
                      StarCase{4, 0, 1, false, false}, StarCase{6, 0, 1, false, false},
                      StarCase{4, 3, 3, false, false}, StarCase{3, 1, 2, true, false}));

struct ChainCase {
    int level;
    bool twoStar;
    bool goldOnSecond;  // the chain goes on to the second star
    bool replay;        // the panel offers a replay when the chain ends
};

class StarChainTest : public LevelPlayFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(StarChainTest, TheSecondStarGoesGoldOrTheChainEndsWithTheButtons) {
    const ChainCase c = GetParam();
    Build({.level = c.level});
    world.Frame();
    // The result panel shows (its stars wake), and the first star's animation calls the next.
    starsObj->SetActive(true);
    auto* star = Named("Star 1")->GetComponent<Star>();
    ASSERT_NE(star, nullptr);
    ASSERT_NE(star->star2Anim.get(), nullptr);
    GameObject* next = star->nextButton.get();
    GameObject* resultMenu = star->menuButton.get();
    GameObject* resultReplay = star->replayButton.get();
    ASSERT_TRUE(next && resultMenu && resultReplay);
    EXPECT_FALSE(next->activeSelf() || resultMenu->activeSelf() || resultReplay->activeSelf());
    winStars->twoStar = c.twoStar;

    // As the first star's animation calls it, by name.
    ASSERT_TRUE(star->CallOperation("StarTwo"));
    EXPECT_EQ(star->star2Anim->IsTriggerSet("gold"), c.goldOnSecond);
    EXPECT_EQ(next->activeSelf(), !c.goldOnSecond);
    EXPECT_EQ(resultMenu->activeSelf(), !c.goldOnSecond);
    EXPECT_EQ(resultReplay->activeSelf(), !c.goldOnSecond && c.replay);
}

INSTANTIATE_TEST_SUITE_P(Chains, StarChainTest,
                         ::testing::Values(ChainCase{3, true, true, true},
                                           ChainCase{3, false, false, true},
                                           ChainCase{1, false, false, false}));

}  // namespace
}  // namespace zv::test
