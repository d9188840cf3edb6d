// The boost drawer: counts shown from the store, a boost spent from the store the moment it is
// used, once per attempt and again after a replay, nothing from an empty count, and the bowling
// ball and the bombs used before Go and during a Go scroll.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "game/level/boosts/BoostRect.h"
#include "game/level/play/Win.h"
#include "support/BoostSceneFixture.h"

namespace zv::test {
namespace {

// Plays the boost drawer through taps in a loaded level, then reads the stored counts, the button
// labels and the tagged objects in the world. Each boost is paired with its store key and put
// through one shared check of spending and replaying; the plain fixture tests cover empty counts,
// the slide and the timing of boosts against Go. Load's last three numbers are the starting counts
// for Big Win, Bowling Ball and Bombs, in that order. Each test opens the drawer before its first
// tap on a boost, and runs frames wherever the scene needs time to move.
struct BoostCase {
    const char* button;
    const char* key;
};

class EachBoost : public BoostSceneFixture, public ::testing::WithParamInterface<BoostCase> {};

// The starting counts add up to 9 and each is at least 2, because the test spends the boost twice.
// For Bombs the stored count goes 4, 3, still 3 after the second tap, then 2 after the replay.
TEST_P(EachBoost, IsSpentAtOnceWorksOncePerAttemptAndAgainAfterAReplay) {
    const BoostCase& c = GetParam();
    Load(kOneScreen, 2, 3, 4);
    world().Frames(2);
    EXPECT_EQ(CountOn("Boost Button"), "9");
    // Held from here on, so the total can be read while the drawer is out without finding its
    // button by name again.
    Text* total = boost->boostText.get();
    OpenDrawer();
    EXPECT_EQ(CountOn("Big Win"), "2");
    EXPECT_EQ(CountOn("Bowling Ball"), "3");
    EXPECT_EQ(CountOn("Bombs"), "4");
    const int before = GamePrefs::GetInt(c.key);

    Tap(Named(c.button));
    EXPECT_EQ(GamePrefs::GetInt(c.key), before - 1) << "spent from the store at once";
    EXPECT_EQ(CountOn(c.button), std::to_string(before - 1));
    EXPECT_EQ(total->text, "8") << "the total on the drawer's button";
    EXPECT_FALSE(ButtonOf(c.button)->interactable());

    // The five frames give a second use time to show up before the count is compared.
    Tap(Named(c.button));
    world().Frames(5);
    EXPECT_EQ(GamePrefs::GetInt(c.key), before - 1) << "once per attempt";

    // Setting the flag by hand replaces a real loss, so no ball has to fall first. The replay does
    // not refill the store, which is why the last count is before - 2 and not before - 1.
    gameplay->lose = true;  // the attempt is lost; the lost panel's replay
    gameplay->ReplayLevel();
    world().Frame();
    EXPECT_TRUE(ButtonOf(c.button)->interactable());
    EXPECT_EQ(Count(Constants::BOMB_TAG), 0);
    EXPECT_EQ(Count(Constants::BOWLING_BALL_TAG), 0);
    Tap(Named(c.button));
    EXPECT_EQ(GamePrefs::GetInt(c.key), before - 2) << "works again after the replay";
    EXPECT_EQ(CountOn(c.button), std::to_string(before - 2));
}

INSTANTIATE_TEST_SUITE_P(Boosts, EachBoost,
                         ::testing::Values(BoostCase{"Big Win", Constants::GLASS_BOOST_COUNT},
                                           BoostCase{"Bowling Ball",
                                                     Constants::BOWLING_BALL_BOOST_COUNT},
                                           BoostCase{"Bombs", Constants::BOMB_BOOST_COUNT}),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "Bowling Ball" becomes
                             // "BowlingBall".
                             std::string n = info.param.button;
                             n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                             return n;
                         });

TEST_F(BoostSceneFixture, AnEmptyCountDoesNothingAndStaysPressable) {
    Load(kOneScreen, 0, 0, 0);
    OpenDrawer();
    for (const char* name : {"Big Win", "Bowling Ball", "Bombs"}) {
        Tap(Named(name));
        world().Frames(3);
        // Unlike a spent boost, whose button is switched off, an empty one must stay interactable.
        EXPECT_TRUE(ButtonOf(name)->interactable()) << name;
        EXPECT_EQ(CountOn(name), "0") << name;
    }
    // The fallback of -9 keeps a missing key from passing as a count of zero.
    EXPECT_EQ(GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT, -9), 0);
    EXPECT_EQ(GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT, -9), 0);
    EXPECT_EQ(Count(Constants::BOMB_TAG), 0);
    EXPECT_EQ(Count(Constants::BOWLING_BALL_TAG), 0);
    EXPECT_FALSE(world().FindObjectOfType<Win>()->big);
    EXPECT_FALSE(gameplay->playing);
}

TEST_F(BoostSceneFixture, TheDrawerSlidesOutAndBackAndGoReturnsUnlessPlaying) {
    Load(kOneScreen, 1, 1, 1);
    // Fetched before the drawer opens, so its active state can still be read once it is switched
    // off.
    GameObject* go = Named("Go Button");
    Tap(Named("Boost Button"));
    GameObject* drawer = Named("Boost Drawer");
    ASSERT_NE(drawer, nullptr);
    auto* rect = drawer->GetComponent<BoostRect>();
    // Checked straight after the tap, while the drawer is still growing; 20 frames, a third of a
    // second, must then bring it to its full width of 320.
    EXPECT_LT(rect->rect->sizeDelta().x, 320);
    EXPECT_FALSE(go->activeSelf());
    world().Frames(20);
    EXPECT_FLOAT_EQ(rect->rect->sizeDelta().x, 320);

    Tap(Named("Close"));
    world().Frames(20);
    EXPECT_FALSE(drawer->activeSelf());
    EXPECT_TRUE(Named("Boost Button") != nullptr);
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(BoostSceneFixture, BowlingBallBeforeGoScrollsTheBoardToItsTopFirst) {
    Load(kTwoScreens, 0, 1, 0);
    // The preview ends with the top in view; the player then drags down to the lower screen.
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    board->transform().SetPosition({0, -10, 0});
    world().Frame();
    OpenDrawer();
    // Read after the drawer has opened, so only the scroll that the boost starts is measured.
    const float startY = BoardY();
    Tap(Named("Bowling Ball"));
    EXPECT_EQ(Count(Constants::BOWLING_BALL_TAG), 0) << "not before the top is in view";
    // The tap itself starts the attempt, though the ball appears only when the scroll is over.
    EXPECT_TRUE(gameplay->playing);
    EXPECT_FALSE(Named("Go Button"));
    world().Frames(30);
    // From -10 the board should be near -15.33, as 32 frames at 10 units a second make 5.33 units.
    // The tolerance of 0.3 is a little under two frames of travel.
    EXPECT_NEAR(BoardY(), startY - 10 * 32 / 60.f, 0.3f) << "10 units a second, as Go scrolls";
    ASSERT_TRUE(RunUntil([&] { return Count(Constants::BOWLING_BALL_TAG) > 0; }, 200));
    EXPECT_LE(TopY(), Gameplay::kTopInView + 0.01f);
    GameObject* bowling = world().FindWithTag(Constants::BOWLING_BALL_TAG);
    EXPECT_NEAR(bowling->transform().position().y, TopY(), 0.05f);
    EXPECT_EQ(Count(Constants::BALL_TAG), 0);
    EXPECT_EQ(Count(Constants::BALL_START_POS_TAG), 0);
    // One more second, to catch a normal ball dropped late beside the bowling ball.
    world().Frames(60);
    EXPECT_EQ(Count(Constants::BALL_TAG), 0) << "no ball is dropped";
}

TEST_F(BoostSceneFixture, BowlingBallReplacesAFallingBallAtItsPlace) {
    Load(kOneScreen, 0, 1, 0);
    Tap(Named("Go Button"));
    ASSERT_TRUE(RunUntil([&] { return Count(Constants::BALL_TAG) > 0; }, 30));
    world().Frames(10);
    OpenDrawer();
    GameObject* button = Named("Bowling Ball");
    const Vec3 p = button->transform().position();
    // World units to screen pixels, with the world's origin at (540, 960): a button at (1, 2) is
    // pressed at (540 + kUnit, 960 + 2 * kUnit).
    const Vec2 screen{540 + p.x * kUnit, 960 + p.y * kUnit};
    // Press and release are sent separately so the ball's last position can be read between them;
    // the release is what swaps the balls.
    engine->input().PointerDown(screen);
    world().Frame();
    const Vec3 last = world().FindWithTag(Constants::BALL_TAG)->transform().position();
    engine->input().PointerUp(screen);
    world().Frame();
    GameObject* bowling = world().FindWithTag(Constants::BOWLING_BALL_TAG);
    ASSERT_NE(bowling, nullptr);
    EXPECT_EQ(Count(Constants::BALL_TAG), 0);
    EXPECT_NEAR(bowling->transform().position().x, last.x, 0.05f);
    // Looser than x, since the ball goes on falling during the release frame.
    EXPECT_NEAR(bowling->transform().position().y, last.y, 0.6f);
}

TEST_F(BoostSceneFixture, BombsDuringAGoScrollStillLetTheBallDropAndTakeTheSawUnderIt) {
    Load(kTwoScreens, 0, 0, 1);
    Ref<GameObject> saw = world().FindWithTag(Constants::SAW_TAG);
    ASSERT_TRUE(saw);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    board->transform().SetPosition({0, -10, 0});
    world().Frame();
    OpenDrawer();
    Tap(Named("Close"));
    // Go is off while the drawer is out, so the drawer must slide back in before Go can be tapped.
    world().Frames(20);
    Tap(Named("Go Button"));
    ASSERT_TRUE(gameplay->go);
    world().Frames(5);
    OpenDrawer();
    // Opening the drawer may use up part of the scroll; had it already ended, the bombs would not
    // be tested against it.
    ASSERT_TRUE(gameplay->go) << "the scroll is still under way";
    // The top marker moves with the board, so its height is taken just before the tap. The 0.4
    // allowed below covers about two frames of scrolling, 0.33 units.
    const float topAtPress = TopY();
    Tap(Named("Bombs"));
    ASSERT_EQ(Count(Constants::BOMB_TAG), Boost::kBombCount);
    for (GameObject* b : world().FindGameObjectsWithTag(Constants::BOMB_TAG))
        EXPECT_NEAR(b->transform().position().y, topAtPress, 0.4f) << "thrown from the top marker";
    EXPECT_TRUE(gameplay->go) << "bombs do not stop the Go scroll";

    // The scroll ends and drops the ball; a bomb has taken the saw below the drop point.
    ASSERT_TRUE(RunUntil([&] { return Count(Constants::BALL_TAG) > 0; }, 200));
    Ref<GameObject> ball = world().FindWithTag(Constants::BALL_TAG);
    // Read once the ball has dropped, when the scroll no longer shifts the saw.
    const float sawY = saw->transform().position().y;
    // A destroyed ball also ends this wait, so the last check is needed to tell a ball that passed
    // from one that broke.
    ASSERT_TRUE(
        RunUntil([&] { return !ball || ball->transform().position().y < sawY - 1.5f; }, 240));
    EXPECT_FALSE(saw->activeSelf()) << "a bomb hid the saw";
    EXPECT_TRUE(ball) << "the ball passed where the saw stood";
}

}  // namespace
}  // namespace zv::test
