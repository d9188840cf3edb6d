// The level controller and the ball in a level scene: the drop, the bumper stock, the start
// mark, the screen change, a lost attempt and its replay, and leaving the level.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"
#include "game/level/play/Ball.h"
#include "game/level/play/Bumper.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class GameplayTest : public LevelPlayFixture {};

TEST_F(GameplayTest, GoWithTheBoardAtItsTopDropsTheBallOnTheNextFrame) {
    Build();
    world.Frame();
    ASSERT_EQ(Count(Constants::BALL_START_POS_TAG), 1);
    const Vec3 boardAt = board->transform().position();

    gameplay->CalculateScroll();
    EXPECT_TRUE(gameplay->playing);
    EXPECT_FALSE(scrollRect->vertical);
    EXPECT_FALSE(goButton->activeSelf());
    EXPECT_EQ(Ball(), nullptr);

    world.Frame();
    GameObject* ball = Ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->transform().position().y, 7.5f, 1e-4);
    EXPECT_EQ(board->transform().position(), boardAt);  // no scrolling was needed
    EXPECT_FALSE(gameplay->go);
    // The start mark goes at the drop; the fire rides on the ball.
    world.Frame();
    EXPECT_EQ(Count(Constants::BALL_START_POS_TAG), 0);
    GameObject* fire = world.FindWithTag(Constants::FIRE_TAG);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->transform().parent(), &ball->transform());
}

TEST_F(GameplayTest, GoScrollsATwoScreenBoardToItsTopAtTenUnitsPerSecondFirst) {
    // The upper screen is in view but the player has scrolled 1.95 units short of its top.
    Build({.screens = 2});
    ScrollTo(-28.05f);
    gameplay->CalculateScroll();
    int frames = FramesUntil([&] { return Ball() != nullptr; });
    // 1.95 units at 10 per second: 12 frames of scrolling, then the drop in the next.
    EXPECT_EQ(frames, 13);
    EXPECT_LE(top->transform().position().y, 7.5f);
    EXPECT_GT(top->transform().position().y, 7.5f - 10 * Time::kFrame);
}

TEST_F(GameplayTest, ThePreviewScrollsFromTheLowestScreenToTheTopWithTheControlsHidden) {
    Build({.screens = 2});
    EXPECT_FLOAT_EQ(board->transform().position().y, -10);
    world.Frame();
    EXPECT_FALSE(goButton->activeSelf());
    EXPECT_FALSE(bumperButton->activeSelf());
    EXPECT_FALSE(boostButton->activeSelf());
    const float before = board->transform().position().y;
    world.Frame();
    EXPECT_NEAR(before - board->transform().position().y, 10 * Time::kFrame, 1e-4);
    // 20 units at 10 per second.
    int frames = FramesUntil([&] { return !gameplay->starting; }, 300);
    EXPECT_NEAR(frames, 119, 2);
    EXPECT_LE(top->transform().position().y, 7.5f);
    EXPECT_TRUE(goButton->activeSelf());
    EXPECT_TRUE(bumperButton->activeSelf());
    EXPECT_TRUE(boostButton->activeSelf());
}

TEST_F(GameplayTest, AnEmptyStockLocksTheBumperButtonButGoStillDrops) {
    Build({.allowance = 0, .bumpersForTreeStar = 0});
    world.Frame();
    EXPECT_EQ(counter->text, "0");
    EXPECT_FALSE(bumperButton->GetComponent<Button>()->interactable());

    // A press on the locked button places nothing.
    Tap(bumperButton);
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 0);

    gameplay->CalculateScroll();
    world.Frames(2);
    EXPECT_NE(Ball(), nullptr);
}

TEST_F(GameplayTest, TheBumperButtonPlacesBumpersUntilTheStockIsEmpty) {
    Build({.allowance = 2});
    world.Frame();
    EXPECT_EQ(counter->text, "2");
    for (int i = 0; i < 3; ++i)
        Tap(bumperButton);
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 2);
    EXPECT_EQ(gameplay->bumperCount, 2);
    EXPECT_EQ(counter->text, "0");
    EXPECT_FALSE(bumperButton->GetComponent<Button>()->interactable());
}

TEST_F(GameplayTest, ASecondStartMarkIsGoneWithinAFrame) {
    Build();
    world.Frame();
    gameplay->BallStartPosition();
    EXPECT_EQ(gameplay->startBallCount, 2);
    world.Frame();
    EXPECT_EQ(gameplay->startBallCount, 1);
    EXPECT_EQ(Count(Constants::BALL_START_POS_TAG), 1);
}

TEST_F(GameplayTest, AHazardLosesTheAttemptExactlyOneSecondLaterAndReplayKeepsTheBumpers) {
    // A saw under the drop, at world (0, 1).
    Build({.allowance = 3, .fields = R"("saws": [{"position": [0, 11]}])"});
    world.Frame();
    gameplay->SpawnBumper({-3, 2, 0});
    gameplay->SpawnBumper({3, -2, 0});
    world.Frame();
    const Vec3 first =
        world.FindGameObjectsWithTag(Constants::BUMPER_TAG)[0]->transform().position();
    const Vec3 second =
        world.FindGameObjectsWithTag(Constants::BUMPER_TAG)[1]->transform().position();

    gameplay->CalculateScroll();
    for (GameObject* b : world.FindGameObjectsWithTag(Constants::BUMPER_TAG)) {
        EXPECT_FALSE(b->GetComponent<Bumper>()->moving);
        EXPECT_TRUE(b->GetComponent<Rigidbody2D>()->isKinematic());
    }
    ASSERT_TRUE(RunUntil([&] { return Ball() != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return Count(Constants::EXPLOSION_TAG) == 1; }));
    // The frame of the contact: the ball is going, the explosion is there, no loss yet.
    EXPECT_TRUE(Ball() == nullptr || Ball()->destroyed());
    EXPECT_FALSE(boostButton->activeSelf());
    EXPECT_FALSE(fastReplay->activeSelf());
    int frames = FramesUntil([&] { return gameplay->lose; });
    EXPECT_EQ(frames, 60);  // 1.0 s of 1/60 s frames
    EXPECT_FALSE(darkBackground->activeSelf());
    world.Frame();
    EXPECT_TRUE(darkBackground->activeSelf());
    EXPECT_TRUE(portrait->activeSelf());
    EXPECT_TRUE(replayButton->activeSelf());
    EXPECT_TRUE(menuButton->activeSelf());
    EXPECT_FALSE(watchVideo->activeSelf());  // no video is ever loaded offline
    EXPECT_EQ(Count(Constants::EXPLOSION_TAG), 0);

    gameplay->ReplayLevel();
    world.Frame();
    EXPECT_FALSE(gameplay->lose);
    EXPECT_TRUE(scrollRect->vertical);
    EXPECT_FALSE(darkBackground->activeSelf());
    EXPECT_TRUE(goButton->activeSelf());
    EXPECT_EQ(Count(Constants::BALL_START_POS_TAG), 1);
    auto bumpers = world.FindGameObjectsWithTag(Constants::BUMPER_TAG);
    ASSERT_EQ(bumpers.size(), 2u);
    EXPECT_NEAR(bumpers[0]->transform().position().x, first.x, 1e-3);
    EXPECT_NEAR(bumpers[0]->transform().position().y, first.y, 1e-3);
    EXPECT_NEAR(bumpers[1]->transform().position().x, second.x, 1e-3);
    EXPECT_NEAR(bumpers[1]->transform().position().y, second.y, 1e-3);
    for (GameObject* b : bumpers) {
        EXPECT_TRUE(b->GetComponent<Bumper>()->moving);
        EXPECT_FALSE(b->GetComponent<Rigidbody2D>()->isKinematic());
    }
    EXPECT_EQ(gameplay->bumperText, 1);  // the stock is not refilled

    // Draggable again: the finger takes the bumper along.
    Vec2 grab = bumpers[0]->transform().position().xy();
    Press(grab);
    world.Frame();
    Move(grab + Vec2{1, 1});
    world.Frame();
    Release(grab + Vec2{1, 1});
    world.Frame();
    EXPECT_NEAR(bumpers[0]->transform().position().x, first.x + 1, 0.05);
    EXPECT_NEAR(bumpers[0]->transform().position().y, first.y + 1, 0.05);
}

struct ReentryCase {
    bool left, right;
    float y;
};

class ReentryTest : public LevelPlayFixture, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryTest, TheBallReentersTheLowerScreenAtTheChosenHeight) {
    const ReentryCase c = GetParam();
    // Two screens with the upper one in view: the ball leaves it at the bottom.
    const char* side = c.left ? "left" : c.right ? "right" : "none";
    Build({.screens = 2, .reentry = side, .reentryX = -2.25f});
    ScrollTo(-30);
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return Ball() && Ball()->GetComponent<zv::Ball>()->scrollScreen; }));
    GameObject* ball = Ball();
    // Frozen: no body; it rises with the board at 50 units per second.
    world.Frame();
    EXPECT_EQ(ball->GetComponent<Rigidbody2D>(), nullptr);
    float boardBefore = board->transform().position().y;
    float ballBefore = ball->transform().position().y;
    world.Frame();
    EXPECT_NEAR(board->transform().position().y - boardBefore, 50 * Time::kFrame, 1e-3);
    EXPECT_NEAR(ball->transform().position().y - ballBefore, 50 * Time::kFrame, 1e-3);

    ASSERT_TRUE(RunUntil([&] { return !ball->GetComponent<zv::Ball>()->scrollScreen; }));
    EXPECT_FLOAT_EQ(board->transform().position().y, -10);
    EXPECT_NEAR(ball->transform().position().y, c.y, 1e-4);
    EXPECT_NEAR(ball->transform().position().x, -2.25f, 1e-4);
    // It falls again from rest, with a new fire.
    ASSERT_NE(ball->GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_EQ(ball->GetComponent<Rigidbody2D>()->velocity(), Vec2(0, 0));
    world.Frames(5);
    EXPECT_LT(ball->transform().position().y, c.y);
    ASSERT_NE(world.FindWithTag(Constants::FIRE_TAG), nullptr);
    EXPECT_EQ(world.FindWithTag(Constants::FIRE_TAG)->transform().parent(), &ball->transform());
}

INSTANTIATE_TEST_SUITE_P(Choices, ReentryTest,
                         ::testing::Values(ReentryCase{false, true, 12},
                                           ReentryCase{true, false, 8},
                                           ReentryCase{false, false, 10}));

TEST_F(GameplayTest, OnTheLowestScreenTheBallReentersAtOnceAndFallsAgain) {
    Build({.reentryX = -1, .cup = {4, 2.5f}});
    world.Frame();
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return Ball() && Ball()->transform().position().y < -9.5f; }));
    GameObject* ball = Ball();
    // Within a frame or two it passes -10 and is put straight back at the re-entry point,
    // without any scrolling: it is never seen below the view.
    ASSERT_TRUE(RunUntil([&] { return ball->transform().position().y > 0; }, 10));
    EXPECT_NEAR(ball->transform().position().y, 10, 1e-4);
    EXPECT_NEAR(ball->transform().position().x, -1, 1e-4);
    EXPECT_FLOAT_EQ(board->transform().position().y, -10);
    world.Frames(10);
    ASSERT_NE(ball->GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_LT(ball->transform().position().y, 9.9f);
}

TEST_F(GameplayTest, AReplayAfterAWinReloadsTheSceneAfterOneAndAHalfSeconds) {
    Build();
    world.Frame();
    Ref<Gameplay> first = gameplay;
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return win->fireworcksActive; }));
    gameplay->ReplayLevel();
    world.Frames(89);
    EXPECT_TRUE(first);
    world.Frames(2);
    EXPECT_FALSE(first);  // the scene was built again
    EXPECT_NE(world.FindObjectOfType<Gameplay>(), nullptr);
    EXPECT_EQ(world.activeSceneName(), kScene);
    EXPECT_EQ(Count(Constants::FIREWORCKS_TAG), 0);
}

TEST_F(GameplayTest, ANextLevelBeyondFiftyLeadsToTheMenu) {
    Build({.level = 50});
    world.Frame();
    gameplay->NextLevel("51");
    world.Frames(89);
    EXPECT_NE(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
    world.Frames(2);
    EXPECT_EQ(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
}

TEST_F(GameplayTest, ASelectedBallWithoutASpriteFallsBackToTheDefault) {
    prefs.SetString(Constants::SELECTED_BALL_SPRITE, "Sprites/Ball/noSuchBall");
    Build();
    EXPECT_EQ(gameplay->selecetedBallSprite, nullptr);
    EXPECT_EQ(gameplay->ballSprite, gameplay->defaultBallSprite);
}

}  // namespace
}  // namespace zv::test
