// The daily reward table: what the menu shows a new player, claims pressed on the real
// buttons, the refused claim while the countdown runs, day ten and the cycle back to day one,
// the flying counters and the totals they store, the countdown texts and the hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/BombMove.h"
#include "game/rewards/BowlingMove.h"
#include "game/rewards/CoinMove.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/DailyRewardPanel.h"
#include "game/rewards/GlassMove.h"
#include "game/rewards/RewardTimer.h"

namespace zv::test {
namespace {

// The table alone, open, over an empty screen.
const int kTableScene = RegisterScene("RewardTableTest", [](World& w) {
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag(Constants::MAIN_CAMERA_TAG);
    cam->AddComponent<Camera>();
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    BuildDailyRewardPanel(&canvas->transform())->SetActive(true);
});

// Runs the table against a real engine and its stored values. The order matters: the first-run
// grant happens in SetUp, a test then overwrites the values it cares about, and Open builds the
// table from them. The returned table belongs to its scene, so the reference ends with the next
// load.
class TableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        ASSERT_TRUE(engine.world().LoadSceneNow("Loading"));
        engine.Frames(1);  // the countdown's first frame: the first-run grant
    }
    /// Opens the table with the stored values as they are now.
    DailyReward& Open() {
        EXPECT_TRUE(engine.world().LoadSceneNow("RewardTableTest"));
        engine.Frames(1);
        return *DailyReward::instance;
    }
    // The table's waiting depends on this timer, so writing its seconds directly puts a test at
    // any point of the countdown.
    RewardTimer& timer() { return *RewardTimer::instance; }
    // Days are numbered from 1 and stored from 0, so day 10 is days[9].
    Button* DayButton(DailyReward& t, int n) {
        return t.days[n - 1]->GetComponentInChildren<Button>(true);
    }
    // Goes through the input router at the object's place on the screen, so the button's own state
    // counts. Calling Day2() and its like skips the button and tests the claim alone.
    void Press(GameObject* obj) {
        Vec2 at = Canvas::WorldToScreen(obj->transform().position().xy());
        engine.input().PointerDown(at);
        engine.input().PointerUp(at);
        engine.Frames(1);
    }
    template <class T>
    size_t Count() {
        return engine.world().FindObjectsOfType<T>().size();
    }
    /// Lets every flying counter land.
    void Land() {
        // Day ten launches coins, bowling balls, bombs and glasses, and RewardCounter finds them
        // all. The limit of 600 frames, ten seconds at 60 a second, turns a counter that never
        // lands into a failed check below and not an endless loop.
        for (int i = 0; i < 600 && !engine.world().FindObjectsOfType<RewardCounter>().empty(); ++i)
            engine.Frames(1);
        EXPECT_EQ(Count<RewardCounter>(), 0u);
        engine.Frames(1);  // the labels show the new totals
    }

    Engine engine;
};

TEST_F(TableTest, ANewPlayersMenuOpensTheTableOnDayOne) {
    ASSERT_TRUE(engine.world().LoadSceneNow(Constants::MAIN_MENU_SCENE));
    engine.Frames(2);
    ASSERT_TRUE(DailyReward::instance);
    DailyReward& t = *DailyReward::instance;
    EXPECT_TRUE(t.gameObject()->activeInHierarchy());
    ASSERT_EQ(t.days.size(), 10u);
    ASSERT_EQ(t.okDays.size(), 10u);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(DayButton(t, n)->interactable(), n == 1) << "day " << n;
        EXPECT_FALSE(t.okDays[n - 1]->activeSelf()) << "day " << n;
    }
    ASSERT_TRUE(t.hand->activeInHierarchy());
    Vec2 day1 = t.days[0]->transform().position().xy();
    // handPosition is the fixed point the hand bobs from, so it must match exactly. The hand
    // itself may have moved already: at no more than 2 units a second, two frames take it about
    // 0.07 units, within the 0.1 allowed.
    EXPECT_EQ(t.handPosition, day1);
    EXPECT_LT((t.hand->transform().position().xy() - day1).Length(), 0.1f);
    // The first-run grant gives one boost of each kind and no coins.
    EXPECT_EQ(t.coinText->text, "0");
    EXPECT_EQ(t.bombText->text, "1");
    EXPECT_EQ(t.bowlingText->text, "1");
    EXPECT_EQ(t.glassText->text, "1");
}

TEST_F(TableTest, AClaimStartsTheCountdownAndTheNextClaimWaitsForIt) {
    DailyReward& t = Open();
    Press(DayButton(t, 1)->gameObject());
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 2);
    EXPECT_EQ(GamePrefs::GetInt(Constants::FIRST_REWARD_DONE), 1);
    // Press runs a frame, so a little of the wait may already be gone; 0.05 s allows for three
    // frames.
    EXPECT_NEAR(timer().timer, Constants::ONE_DAY_TIME, 0.05f);
    EXPECT_FALSE(t.hand->activeSelf());
    EXPECT_EQ(Count<CoinMove>(), 1u);
    EXPECT_TRUE(t.okDays[0]->activeSelf());

    // Day two is pressable during the wait, but its claim changes nothing.
    ASSERT_TRUE(DayButton(t, 2)->interactable());
    Press(DayButton(t, 2)->gameObject());
    // The direct call shows that the claim itself refuses while time is left, whatever the button
    // does. The day count and the number of counters must both stay put.
    t.Day2();
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 2);
    EXPECT_EQ(Count<CoinMove>(), 1u);
    EXPECT_FALSE(t.hand->activeSelf());

    // Once the time is up, the hand comes back on day two and the claim goes through.
    timer().timer = 0.01f;
    engine.Frames(2);
    EXPECT_EQ(timer().timer, 0.f);
    EXPECT_TRUE(t.hand->activeSelf());
    EXPECT_EQ(t.handPosition, t.days[1]->transform().position().xy());
    Press(DayButton(t, 2)->gameObject());
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 3);
}

TEST_F(TableTest, TheMarksAndButtonsFollowTheDayCount) {
    // The stored count is the day to be claimed next: with 4, days 1 to 3 carry marks and only day
    // 4 can be pressed.
    GamePrefs::SetInt(Constants::DAY_COUNT, 4);
    DailyReward& t = Open();
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(t.okDays[n - 1]->activeSelf(), n < 4) << "day " << n;
        EXPECT_EQ(DayButton(t, n)->interactable(), n == 4) << "day " << n;
    }
}

TEST_F(TableTest, CountersLandOnTheTotalsAndStoreThem) {
    GamePrefs::SetInt(Constants::COIN_COUNT, 40);
    GamePrefs::SetInt(Constants::DAY_COUNT, 6);
    DailyReward& t = Open();
    t.Day6();
    // The claim only launches a counter; the 600 coins are added to the stored 40 when it lands,
    // giving 640.
    EXPECT_EQ(GamePrefs::GetInt(Constants::COIN_COUNT), 40);  // not before it lands
    GameObject* counter = engine.world().FindObjectOfType<CoinMove>()->gameObject();
    EXPECT_EQ(counter->transform().parent(), &t.days[5]->transform());
    Vec2 start = counter->transform().position().xy();
    // No frame has run since the claim, so the counter is still where it was created, on its day's
    // cell.
    EXPECT_LT((start - t.days[5]->transform().position().xy()).Length(), 0.01f);
    Land();
    EXPECT_EQ(t.coins, 640);
    EXPECT_EQ(GamePrefs::GetInt(Constants::COIN_COUNT), 640);
    EXPECT_EQ(t.coinText->text, "640");
}

TEST_F(TableTest, DayTenGivesEverythingAndTheTableStartsOver) {
    GamePrefs::SetInt(Constants::DAY_COUNT, 10);
    GamePrefs::SetInt(Constants::COIN_COUNT, 5);
    DailyReward& t = Open();
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(t.okDays[n - 1]->activeSelf());
    Press(DayButton(t, 10)->gameObject());
    // Day ten wraps the count to 1 and not 11, which clears all ten marks and frees the first
    // button again.
    EXPECT_EQ(GamePrefs::GetInt(Constants::DAY_COUNT), 1);
    EXPECT_EQ(Count<CoinMove>(), 1u);
    EXPECT_EQ(Count<BowlingMove>(), 1u);
    EXPECT_EQ(Count<BombMove>(), 1u);
    EXPECT_EQ(Count<GlassMove>(), 1u);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(t.okDays[n - 1]->activeSelf()) << "day " << n;
    EXPECT_TRUE(DayButton(t, 1)->interactable());
    Land();
    // 5 coins and 600 more; each boost goes from the granted 1 to 3.
    EXPECT_EQ(GamePrefs::GetInt(Constants::COIN_COUNT), 605);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT), 3);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT), 3);
    EXPECT_EQ(GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT), 3);
    EXPECT_EQ(t.bombText->text, "3");
}

TEST_F(TableTest, RewardsStillInFlightWhenTheMenuIsLeftAreKept) {
    GamePrefs::SetInt(Constants::DAY_COUNT, 10);
    DailyReward& t = Open();
    t.Day10();
    t.CloseTable();  // the counters stop where they are
    engine.Frames(30);
    EXPECT_FALSE(GamePrefs::HasKey(Constants::COIN_COUNT));  // none has landed
    ASSERT_TRUE(engine.world().LoadSceneNow("RewardTableTest"));
    // Checked right after the load, with no frame run: leaving the old scene must itself store
    // what its counters still carried.
    EXPECT_EQ(GamePrefs::GetInt(Constants::COIN_COUNT), 600);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT), 3);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT), 3);
    EXPECT_EQ(GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT), 3);
}

TEST_F(TableTest, TheCountdownTextShowsSecondsInTheLastMinuteElseHoursAndMinutes) {
    struct Case {
        float left;
        const char* text;
    };
    // The rows sit on both sides of the one-minute change, and fractions are dropped: 59.99 shows
    // 59s, 60.5 shows 0h 1m. 14350 s is 3 hours and 3550 s, which is 59 whole minutes.
    const Case cases[] = {
        {30.5f, "Next in 30s "},  {14350.f, "Next in 3h 59m"}, {59.99f, "Next in 59s "},
        {60.5f, "Next in 0h 1m"}, {3600.5f, "Next in 1h 0m"},  {0.f, "Next in 0s "},
    };
    DailyReward& t = Open();
    for (const Case& c : cases) {
        // The coming frame takes its own length off before the text is written, so that much is
        // added first. Without it, 3600.5 would still read the same, but the text would no longer
        // be for the stated time. Zero stays zero, as the timer does not run below it.
        timer().timer = c.left > 0 ? c.left + Time::kFrame : 0;
        engine.Frames(1);
        EXPECT_EQ(t.time->text, c.text) << c.left << " s left";
    }
}

TEST_F(TableTest, TheHandBobsOneUnitDownAndBack) {
    DailyReward& t = Open();
    engine.Frames(1);
    ASSERT_TRUE(t.hand->activeSelf());
    float top = t.handPosition.y, lowest = top, last = t.hand->transform().position().y;
    float fastest = 0, back = lowest;
    // One unit in half a second is 2 units a second, so 30 frames reach the bottom and the other
    // 15 climb about half a unit. The check for 0.3 leaves room for the frames already run.
    for (int i = 0; i < 45; ++i) {  // half a second down, a quarter back up
        engine.Frames(1);
        float y = t.hand->transform().position().y;
        fastest = std::max(fastest, std::abs(y - last));
        lowest = std::min(lowest, y);
        last = y;
    }
    back = last;
    EXPECT_NEAR(lowest, top - 1, 0.02f);
    EXPECT_GT(back, lowest + 0.3f);  // on its way up again
    // No single frame may move the hand further than that speed allows, which rules out a jump at
    // the turn; the small extra covers float rounding.
    EXPECT_LE(fastest, 2 * Time::kFrame + 1e-4f);
}

}  // namespace
}  // namespace zv::test
