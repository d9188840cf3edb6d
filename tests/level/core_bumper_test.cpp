// Bumpers under the finger: the grab offset, the board staying put while one is dragged,
// frozen bumpers, the squash under the ball, a bumper dragged out of the window; and the first
// level's tutorial placing one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine//app/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/ui/Canvas.h"
#include "game/level/play/Bumper.h"
#include "game/level/tutorial/Level1.h"
#include "support/LevelPlayFixture.h"
#include "support/MenuTestKit.h"

namespace zv::test {
namespace {

class BumperTest : public LevelPlayFixture {
  protected:
    GameObject* PlaceBumper(Vec2 at) {
        gameplay->SpawnBumper({at.x, at.y, 0});
        world.Frame();
        return world.FindGameObjectsWithTag(Constants::BUMPER_TAG).back();
    }
};

TEST_F(BumperTest, ABumperGrabbedOffCentreKeepsItsOffsetAndTheBoardStays) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({1, 2});
    const Vec3 boardAt = board->transform().position();
    const Vec2 grab{1.3f, 1.8f};  // 0.3 right of and 0.2 below the centre

    Press(grab);
    world.Frame();
    EXPECT_FALSE(scrollRect->vertical);
    for (Vec2 to : {Vec2{0.5f, 3}, Vec2{-2, 4.5f}, Vec2{-1.25f, -3}}) {
        Move(to);
        world.Frame();
        EXPECT_NEAR(bumper->transform().position().x, to.x - 0.3f, 1e-3);
        EXPECT_NEAR(bumper->transform().position().y, to.y + 0.2f, 1e-3);
        EXPECT_EQ(board->transform().position(), boardAt);
    }
    Release({-1.25f, -3});
    world.Frame();
    EXPECT_TRUE(scrollRect->vertical);
    EXPECT_EQ(board->transform().position(), boardAt);
}

TEST_F(BumperTest, AFrozenBumperIgnoresPressesAndDrags) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({1, 2});
    gameplay->CalculateScroll();
    world.Frame();
    const Vec3 at = bumper->transform().position();
    EXPECT_FALSE(scrollRect->vertical);

    Press({1, 2});
    world.Frame();
    Move({3, 4});
    world.Frame();
    Release({3, 4});
    world.Frame();
    EXPECT_EQ(bumper->transform().position(), at);
    EXPECT_FALSE(scrollRect->vertical);  // scrolling stays off, as Go left it
}

TEST_F(BumperTest, TheBallFlattensABumperUntilItLeaves) {
    Build();
    world.Frame();
    GameObject* bumper = PlaceBumper({0.3f, 3});
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return bumper->transform().localScale().y < 1; }, 120));
    EXPECT_EQ(bumper->transform().localScale(), Vec3(1, 0.8f, 1));
    ASSERT_TRUE(RunUntil([&] { return bumper->transform().localScale().y == 1; }, 120));
}

TEST_F(BumperTest, TheTutorialCarriesItsBumperToItsPlaceAndPressesGo) {
    // The first level's scene brings the tutorial; it rates with one bumper whatever the file says.
    Build({.level = 1, .allowance = 1, .bumpersForTreeStar = 0});
    auto* tutorial = world.FindObjectOfType<Level1>();
    ASSERT_NE(tutorial, nullptr);
    GameObject* hand = tutorial->hand.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(tutorial->goButton.get(), goButton);

    world.Frame();
    ASSERT_EQ(Count(Constants::BUMPER_TAG), 1);
    EXPECT_EQ(gameplay->bumperText, 0);
    EXPECT_EQ(winStars->bumpersForTreeStar, 1);
    EXPECT_FALSE(bumperButton->activeSelf());
    GameObject* bumper = world.FindWithTag(Constants::BUMPER_TAG);

    // The player drags the bumper away meanwhile; the tutorial still puts it in its place.
    world.Frames(20);
    bumper->transform().SetPosition({-4, 6, 0});
    ASSERT_TRUE(RunUntil([&] { return !hand->activeSelf(); }, 600));
    EXPECT_TRUE(gameplay->go || Ball() != nullptr);
    EXPECT_NEAR(bumper->transform().position().x, 3.3f, 1e-4);
    EXPECT_NEAR(bumper->transform().position().y, 2.4f, 1e-4);
    EXPECT_FALSE(bumper->GetComponent<Bumper>()->moving);
    EXPECT_NEAR(hand->transform().position().y, goButton->transform().position().y,
                5 * Time::kFrame + 1e-3);

    // The buttons stay hidden after it, also when the preview would show them.
    world.Frames(5);
    EXPECT_FALSE(bumperButton->activeSelf());
    EXPECT_FALSE(boostButton->activeSelf());
    EXPECT_FALSE(fastReplay->activeSelf());
}

// The real level scene: a bumper dragged past any edge of the window and let go there stays
// whole on the board, inside its walls, where the finger can take it again; the allowance
// keeps counting it.
TEST(BumperInTheLevelScene, ABumperDraggedPastTheWindowsEdgeStaysWithinReach) {
    Log::SetQuiet(true);
    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("Level2"));
    auto* gameplay = w.FindObjectOfType<Gameplay>();
    ASSERT_NE(gameplay, nullptr);
    ASSERT_TRUE(menutest::RunUntil(engine, 5, [&] { return !gameplay->starting; }));
    const int allowance = gameplay->bumperText;
    menutest::TapObject(engine, w.FindByName("Bumper Button"));
    ASSERT_EQ(w.FindGameObjectsWithTag(Constants::BUMPER_TAG).size(), 1u);
    Ref<GameObject> bumper = w.FindWithTag(Constants::BUMPER_TAG);
    EXPECT_EQ(gameplay->bumperText, allowance - 1);

    // A drag in steps, as a finger moves, from the bumper (`grab` from its centre) to `to`.
    const auto drag = [&](Vec2 to, Vec2 grab = {}) {
        const Vec2 from = menutest::ScreenOf(bumper.get()) + grab;
        engine.input().PointerDown(from);
        engine.Frame();
        for (int k = 1; k <= 12; ++k) {
            engine.input().PointerMove(from + (to - from) * (k / 12.f));
            engine.Frame();
        }
        engine.input().PointerUp(to);
        engine.Frames(90);
    };
    const float radius = 50.f / 96.f;
    // A new bumper stands clear of every control: the finger takes it by its centre.
    drag(Canvas::WorldToScreen({0, 0}));
    ASSERT_NEAR(bumper->transform().position().x, 0, 0.02f);
    const struct {
        const char* edge;
        Vec2 to;  // on the 1080 x 1920 screen, origin bottom-left
    } drags[] = {
        {"right", {1080 + 400, 1100}}, {"left", {-600, 800}},          {"top", {400, 1920 + 500}},
        {"bottom", {700, -400}},       {"far corner", {-5000, -5000}},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.edge);
        drag(d.to);
        ASSERT_TRUE(bumper);
        const Vec3 at = bumper->transform().position();
        // The side walls stand at x = +-5.55; the view spans y -10 to 10.
        EXPECT_LE(std::fabs(at.x) + radius, 5.55f + 0.08f) << at.x;
        EXPECT_LE(std::fabs(at.y) + radius, 10.f + 1e-3f) << at.y;
        // Never let go under the controls' row along the bottom: its centre, where a finger
        // takes it, stays above their top.
        const float floor = bumper->GetComponent<Bumper>()->dragFloorY;
        EXPECT_GT(floor, -10.f);
        EXPECT_GE(at.y, floor) << at.y;

        // Within reach: the finger brings it back to open board.
        drag(Canvas::WorldToScreen({0, 0}));
        EXPECT_NEAR(bumper->transform().position().x, 0, 0.02f);
        EXPECT_NEAR(bumper->transform().position().y, 0, 0.02f);
    }
    EXPECT_EQ(w.FindGameObjectsWithTag(Constants::BUMPER_TAG).size(), 1u);
    EXPECT_EQ(gameplay->bumperText, allowance - 1);
    Log::SetQuiet(false);
}

}  // namespace
}  // namespace zv::test
