// Moving pieces of a level: saw groups, a sliding cup, and saws knocked out by bombs.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "game/level/hazards/Saw.h"
#include "game/level/hazards/SawContainer.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class MotionTest : public LevelPlayFixture {
  protected:
    GameObject* Corner(float x) {
        GameObject* c = world.CreateObject("Corner", &canvasObj->transform());
        c->transform().SetPosition({x, -8, 0});
        return c;
    }
};

TEST_F(MotionTest, ASawGroupFollowsTheBoardAndSnapsToItsAngleWhenStopped) {
    Build({.boardY = -30, .topHeight = 37.5f});
    world.BeginBatch();
    GameObject* group = world.CreateObject("Saw Group", &canvasObj->transform());
    group->transform().SetPosition({1, 2, 0});
    auto* saws = group->AddComponent<SawContainer>();
    saws->scrollContainer = board;
    saws->rotating = true;
    saws->rotationZ = 2;
    saws->rotationQuaternion = Quaternion::FromAngle(30);
    world.EndBatch();
    world.Frames(10);
    EXPECT_NEAR(group->transform().localAngle(), 20, 1e-3);

    // The board scrolls up by 3: the group goes with it.
    board->transform().SetPosition({0, -27, 0});
    world.Frame();
    EXPECT_NEAR(group->transform().position().y, 5, 1e-4);
    EXPECT_NEAR(group->transform().position().x, 1, 1e-4);

    saws->rotating = false;  // a hint stops it
    world.Frame();
    EXPECT_NEAR(group->transform().rotation().Angle(), 30, 1e-3);
}

TEST_F(MotionTest, ASlidingGroupTurnsAtEachCorner) {
    Build();
    world.BeginBatch();
    GameObject* group = world.CreateObject("Saw Group", &canvasObj->transform());
    group->transform().SetPosition({0, 2, 0});
    auto* saws = group->AddComponent<SawContainer>();
    saws->scrollContainer = board;
    saws->horizontalMove = true;
    saws->speed = 3;
    saws->bottomLeftCorner = Corner(-1);
    saws->bottomRightCorner = Corner(1);
    world.EndBatch();
    float maxX = -10, minX = 10;
    for (int i = 0; i < 120; ++i) {
        world.Frame();
        maxX = std::max(maxX, group->transform().position().x);
        minX = std::min(minX, group->transform().position().x);
    }
    EXPECT_NEAR(maxX, 1, 3 * Time::kFrame + 1e-4);
    EXPECT_NEAR(minX, -1, 3 * Time::kFrame + 1e-4);

    saws->horizontalMove = false;  // back to its starting place at once
    world.Frame();
    EXPECT_NEAR(group->transform().position().x, 0, 1e-4);
}

TEST_F(MotionTest, ASlidingCupTurnsAtTheRightCornerInTheSameFrame) {
    Build({.cup = {0.95f, -7.5f}});
    win->horizontalMoving = true;
    win->speed = 6;  // 0.1 per frame
    win->bottomLeftCorner = Corner(-1);
    win->bottomRightCorner = Corner(1);
    world.Frame();  // from 0.95, short of the right corner, one step right
    EXPECT_NEAR(cup->transform().position().x, 1.05f, 1e-4);
    world.Frame();  // finds it at the corner: turns and steps left at once
    EXPECT_TRUE(win->movingLeft);
    EXPECT_NEAR(cup->transform().position().x, 0.95f, 1e-4);
    // The glass keeps its place over the cup.
    EXPECT_NEAR(glass->transform().position().x, cup->transform().position().x, 1e-4);
    EXPECT_NEAR(glass->transform().position().y, cup->transform().position().y + 0.5f, 1e-4);
}

TEST_F(MotionTest, ABombKnocksASawOutUntilTheReplay) {
    Build();
    world.BeginBatch();
    GameObject* saw = AddHazard(Constants::SAW_TAG, {0, 0});
    saw->AddComponent<Saw>();
    world.EndBatch();
    world.Frames(3);
    EXPECT_NEAR(saw->transform().localAngle(), -30, 1e-3);

    GameObject* bomb = world.CreateObject("Bomb", &canvasObj->transform());
    bomb->SetTag(Constants::BOMB_TAG);
    bomb->transform().SetPosition({0, 1.5f, 0});
    bomb->AddComponent<CircleCollider2D>()->SetRadius(40);
    bomb->AddComponent<Rigidbody2D>();
    ASSERT_TRUE(RunUntil([&] { return !saw->activeSelf(); }, 120));

    gameplay->lose = true;  // the replay after a lost attempt
    gameplay->ReplayLevel();
    world.Frame();
    EXPECT_TRUE(saw->activeSelf());
    EXPECT_EQ(Count(Constants::BOMB_TAG), 0);
}

}  // namespace
}  // namespace zv::test
