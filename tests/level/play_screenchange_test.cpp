// The screen change every ball shares, and the kind of body each ball keeps through it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/level/play/ScreenChange.h"

namespace zv {
namespace {

// The fastest any ball moves in the levels' solution runs is about 18.3 units a second
// (level 50; measured over every level's winning runs). The walls are edges: the thinnest
// wall there is.
constexpr float kHighestLevelSpeed = 18.3f;
constexpr float kBallRadius = 50.f / 96;

class ScreenChangeTest : public ::testing::Test {
  protected:
    GameObject* Ball(Vec2 at, CollisionDetectionMode2D mode) {
        GameObject* b = world_.CreateObject("ball");
        b->transform().SetPosition(at);
        b->AddComponent<CircleCollider2D>()->SetRadius(kBallRadius);
        auto* rb = b->AddComponent<Rigidbody2D>();
        rb->SetCollisionDetectionMode(mode);
        return b;
    }
    static Rigidbody2D* Body(GameObject* o) { return o->GetComponent<Rigidbody2D>(); }

    World world_;
    std::unique_ptr<PhysicsWorld> physics_ = std::make_unique<PhysicsWorld>(world_);
};

TEST_F(ScreenChangeTest, TheBodyComesBackAsItWasTakenOff) {
    for (bool sameFrame : {false, true}) {
        SCOPED_TRACE(sameFrame ? "arriving in the frame it left" : "arriving frames later");
        GameObject* ball = Ball({0, -10.5f}, CollisionDetectionMode2D::Continuous);
        Body(ball)->SetMass(3);
        Body(ball)->SetGravityScale(0.5f);
        Body(ball)->SetDrag(0.25f);
        GameObject* board = world_.CreateObject("board");
        board->transform().SetPosition({0, -12});

        ScreenChange change;
        change.Leave(*ball);
        EXPECT_TRUE(change.active());
        if (!sameFrame) {
            world_.Frame();
            ASSERT_EQ(Body(ball), nullptr) << "the body leaves at the frame's end";
            const float ballFrom = ball->transform().position().y;
            int frames = 0;
            while (change.Rise(world_, board->transform(), ball->transform(), 50)) {
                world_.Frame();
                ASSERT_LT(++frames, 100);
            }
            EXPECT_GT(frames, 0);
            EXPECT_NEAR(ball->transform().position().y - ballFrom,
                        board->transform().position().y + 12, 1e-4f)
                << "the ball rises with the board";
        }
        change.Arrive(*ball);
        EXPECT_FALSE(change.active());
        world_.Frame();
        change.Resume(*ball);
        ASSERT_NE(Body(ball), nullptr);
        EXPECT_EQ(Body(ball)->mass(), 3);
        EXPECT_EQ(Body(ball)->gravityScale(), 0.5f);
        EXPECT_EQ(Body(ball)->drag(), 0.25f);
        EXPECT_EQ(Body(ball)->collisionDetectionMode(), CollisionDetectionMode2D::Continuous);
        world_.Destroy(ball);
        world_.Destroy(board);
        world_.Frame();
    }
}

// The player's ball is not a bullet and the bowling ball and the bombs are: both hold against
// the thinnest wall at twice the highest speed a level reaches, still or moved by code (lids,
// the sliding cup). (Box2D sweeps every dynamic body against static and kinematic ones; being
// a bullet matters only against other dynamic bodies, and the only ones a ball meets, the
// bumpers, are bullets themselves. Measured: neither kind passes even at six times that speed.)
struct Shot {
    CollisionDetectionMode2D mode;
    bool movingWall;
};

class BallsHoldAtWalls : public ScreenChangeTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(BallsHoldAtWalls, NoBallPassesTheThinnestWall) {
    GameObject* wall = world_.CreateObject("wall");
    wall->AddComponent<EdgeCollider2D>()->SetPoints({{0, -2}, {0, 2}});
    GameObject* ball = Ball({-3, 0.3f}, GetParam().mode);
    Body(ball)->SetGravityScale(0);
    Body(ball)->SetVelocity({2 * kHighestLevelSpeed, 0});
    for (int i = 0; i < 30; ++i) {
        if (GetParam().movingWall)
            wall->transform().SetPosition({-0.02f * static_cast<float>(i % 3), 0});
        world_.Frame();
    }
    EXPECT_LT(ball->transform().position().x, wall->transform().position().x);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BallsHoldAtWalls,
                         ::testing::Values(Shot{CollisionDetectionMode2D::Discrete, false},
                                           Shot{CollisionDetectionMode2D::Discrete, true},
                                           Shot{CollisionDetectionMode2D::Continuous, false},
                                           Shot{CollisionDetectionMode2D::Continuous, true}));

}  // namespace
}  // namespace zv
