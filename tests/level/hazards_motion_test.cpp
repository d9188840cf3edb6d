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
    SawContainer* Group(const std::string& name) {
        GameObject* o = Named(name);
        return o ? o->GetComponent<SawContainer>() : nullptr;
    }
};

TEST_F(MotionTest, ASawGroupFollowsTheBoardAndSnapsToItsAngleWhenStopped) {
    // On the upper screen of two: board (1, 32) is world (1, 2) with the board at -30.
    Build({.screens = 2, .fields = R"("sawGroups": [{"id": 1, "position": [1, 32],
        "rotating": true, "rotationZ": 2, "angle": 30, "saws": [{"position": [0.8, 0]}]}])"});
    SawContainer* saws = Group("Saw Group 1");
    ASSERT_NE(saws, nullptr);
    GameObject* group = saws->gameObject();
    ScrollTo(-30);
    world.Frame();
    const float turned = group->transform().localAngle();
    world.Frames(10);
    EXPECT_NEAR(group->transform().localAngle(), turned + 20, 1e-3);
    EXPECT_NEAR(group->transform().position().y, 2, 1e-4);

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
    Build({.fields = R"("sawGroups": [{"id": 1, "position": [0, 12],
        "slide": {"left": -1, "right": 1, "speed": 3}, "saws": [{"position": [0, 0]}]}])"});
    SawContainer* saws = Group("Saw Group 1");
    ASSERT_NE(saws, nullptr);
    GameObject* group = saws->gameObject();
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
    // 0.1 per frame between x -1 and 1.
    Build({.cup = {0.95f, 2.5f}, .cupFields = R"("slide": {"left": -1, "right": 1, "speed": 6})"});
    ASSERT_TRUE(win->horizontalMoving);
    const Vec3 glassOffset = glass->transform().position() - cup->transform().position();
    world.Frame();  // from 0.95, short of the right corner, one step right
    EXPECT_NEAR(cup->transform().position().x, 1.05f, 1e-4);
    world.Frame();  // finds it at the corner: turns and steps left at once
    EXPECT_TRUE(win->movingLeft);
    EXPECT_NEAR(cup->transform().position().x, 0.95f, 1e-4);
    // The glass keeps its place over the cup.
    EXPECT_NEAR(glass->transform().position().x, cup->transform().position().x + glassOffset.x,
                1e-4);
    EXPECT_NEAR(glass->transform().position().y, cup->transform().position().y + glassOffset.y,
                1e-4);
}

TEST_F(MotionTest, ABombKnocksASawOutUntilTheReplay) {
    Build({.fields = R"("saws": [{"position": [0, 10]}])"});  // world (0, 0)
    GameObject* saw = Named("Saw 1");
    ASSERT_NE(saw, nullptr);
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
