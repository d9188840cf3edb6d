// The reward countdown: the stored moment's form, the time that passes while the game is
// closed or in the background, the pause, and the first-run grant.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/RewardClock.h"
#include "game/rewards/RewardTimer.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSecond = 10000000LL;  // ticks
constexpr int64_t kHour = 3600 * kSecond;
// 2000-01-01T00:00:00Z: 730119 days from 0001-01-01 (1999 years of 365 days and 484 leap days)
// of 864000000000 ticks each.
constexpr int64_t kY2K = 630822816000000000LL;

/// A game run after run on one preferences file, with the clock in the test's hands.
class CountdownTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        dir = fs::temp_directory_path() /
              ("zv_rewards_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        RewardClock::SetSource([this] { return now; });
    }
    void TearDown() override {
        engine.reset();
        RewardClock::SetSource(nullptr);
        fs::remove_all(dir);
    }

    /// Closes the running game (if any) and starts it again on the same file.
    RewardTimer& Launch() {
        engine.reset();
        EngineOptions options;
        options.prefsPath = (dir / file).string();
        engine = std::make_unique<Engine>(options);
        EXPECT_TRUE(engine->world().LoadSceneNow("Loading"));
        engine->Frames(1);
        return *RewardTimer::instance;
    }
    /// A first claim just made, saved at the frame's end.
    void Claim(RewardTimer& timer) {
        GamePrefs::SetInt(Constants::FIRST_REWARD_DONE, 1);
        timer.ResetTimer();
        engine->Frames(1);
    }

    fs::path dir;
    std::string file = "prefs.db";
    int64_t now = kY2K + 3 * kHour;
    std::unique_ptr<Engine> engine;
};

TEST(RewardClockTest, TheStoredMomentCarriesTheLocalKindMark) {
    // kY2K with 2 in bits 62 and 63: kY2K + 2^63, read as a signed 64-bit value.
    EXPECT_EQ(RewardClock::ToStoredText(kY2K), "-8592549220854775808");
    EXPECT_EQ(RewardClock::FromStoredText("-8592549220854775808"), kY2K);
    // 2026-12-23T01:00:00Z is 639335844000000000 ticks.
    EXPECT_EQ(RewardClock::ToStoredText(639335844000000000LL), "-8584036192854775808");
    // A value written without the kind mark reads as the same moment.
    EXPECT_EQ(RewardClock::FromStoredText("630822816000000000"), kY2K);
    for (const char* bad : {"", "abc", "12x", " 5", "99999999999999999999", "1.5"})
        EXPECT_FALSE(RewardClock::FromStoredText(bad).has_value()) << '"' << bad << '"';
}

TEST(RewardClockTest, TheSystemClockIsReadAsTicksSinceYearOne) {
    RewardClock::SetSource(nullptr);
    int64_t expected =
        RewardClock::kUnixEpochTicks + static_cast<int64_t>(std::time(nullptr)) * kSecond;
    EXPECT_NEAR(static_cast<double>(RewardClock::NowTicks()), static_cast<double>(expected),
                5.0 * kSecond);
}

TEST_F(CountdownTest, EveryFrameSavesTheMomentAndTheTimeLeft) {
    RewardTimer& timer = Launch();
    now = kY2K;
    Claim(timer);
    EXPECT_EQ(GamePrefs::GetString(Constants::OLD_DATE), "-8592549220854775808");
    EXPECT_FLOAT_EQ(GamePrefs::GetFloat(Constants::TIMER), timer.timer);
    EXPECT_NEAR(timer.timer, Constants::ONE_DAY_TIME, 0.02f);
}

TEST_F(CountdownTest, TimeSpentClosedIsTakenOffAtTheNextStart) {
    struct Case {
        int64_t closed;
        float left;  // seconds, give or take a frame or two
    };
    int run = 0;
    for (Case c : {Case{2 * kHour, 7200.f}, Case{5 * kHour, 0.f}, Case{0, 14400.f}}) {
        file = "prefs" + std::to_string(++run) + ".db";
        Claim(Launch());
        now += c.closed;
        RewardTimer& again = Launch();
        EXPECT_NEAR(again.timer, c.left, 0.05f) << c.closed / kHour << " h closed";
        if (c.left == 0) {
            EXPECT_EQ(again.timer, 0.f);  // clamped: the table opens only at exactly 0
            EXPECT_EQ(again.hour + again.minutes + again.sec, 0);
        } else {
            EXPECT_EQ(again.hour, static_cast<int>(c.left / 3600 - 0.001f));
        }
    }
}

TEST_F(CountdownTest, ComingBackToTheGameTakesOffTheTimeAway) {
    RewardTimer& timer = Launch();
    Claim(timer);
    now += 2 * kHour;
    engine->world().SendApplicationFocus(false);
    EXPECT_NEAR(timer.timer, 14400.f, 0.05f);
    engine->world().SendApplicationFocus(true);
    EXPECT_NEAR(timer.timer, 7200.f, 0.05f);  // at once, before the next frame
}

TEST_F(CountdownTest, APauseHaltsTheCountdown) {
    RewardTimer& timer = Launch();
    Claim(timer);
    float before = timer.timer;
    engine->world().SetTimeScale(0);
    engine->Frames(30);
    EXPECT_EQ(timer.timer, before);
    engine->world().SetTimeScale(1);
    engine->Frames(60);
    EXPECT_NEAR(timer.timer, before - 1.f, 0.01f);
}

TEST_F(CountdownTest, BeforeTheFirstClaimEveryRunStartsReady) {
    Launch();
    GamePrefs::SetFloat(Constants::TIMER, 900);
    GamePrefs::SetString(Constants::OLD_DATE, RewardClock::ToStoredText(now));
    engine->world().Frame();
    EXPECT_EQ(Launch().timer, 0.f);
}

TEST_F(CountdownTest, AnUnreadableMomentKeepsTheCountdownAndSaysWhy) {
    Claim(Launch());
    engine.reset();
    {
        Prefs prefs((dir / "prefs.db").string());
        prefs.SetString(Constants::OLD_DATE, "yesterday");
        prefs.CommitFrame();
    }
    EngineOptions options;
    options.prefsPath = (dir / "prefs.db").string();
    engine = std::make_unique<Engine>(options);
    Log::Capture log;
    ASSERT_TRUE(engine->world().LoadSceneNow("Loading"));
    engine->Frames(1);
    EXPECT_EQ(RewardTimer::instance->timer, 0.f);
    // One line says why (the online manager also starts with its own line).
    auto lines = log.Lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("yesterday") != std::string::npos; }),
              1);
}

TEST_F(CountdownTest, ANewPlayerStartsOnDayOneWithABoostOfEachKind) {
    RewardTimer& timer = Launch();
    EXPECT_EQ(timer.timer, 0.f);
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 1);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT), 1);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT), 1);
    EXPECT_EQ(GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT), 1);
    EXPECT_EQ(GamePrefs::GetInt(Constants::FIRST_TIME_PLAY), 1);
    EXPECT_FALSE(GamePrefs::HasKey(Constants::COIN_COUNT));

    // The grant is made once: what the player has by the next run stays.
    GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, 7);
    GamePrefs::SetInt(Constants::DAY_COUNT, 4);
    engine->Frames(1);
    Launch();
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT), 7);
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 4);
}

}  // namespace
}  // namespace zv::test
