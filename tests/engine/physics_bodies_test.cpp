// Bodies and poses: rigid bodies coming and going, colliders that code moves, bullets, the
// clock, determinism and point queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {
namespace {

constexpr float kBallRadius = 50.f / 96;

class Counter : public Behaviour {
  public:
    int enters = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++enters; }
};

class PhysicsBodies : public ::testing::Test {
  protected:
    PhysicsBodies() {
        canvas_ = world_.CreateObject("canvas");
        canvas_->transform().SetLocalScale({1.f / 96, 1.f / 96, 1});
    }
    /// The game's ball under the canvas; no bounce unless a material is given.
    GameObject* Ball(Vec2 at, std::shared_ptr<PhysicsMaterial2D> material = nullptr) {
        GameObject* b = world_.CreateObject("ball", &canvas_->transform());
        b->SetTag("ball");
        b->transform().SetPosition(at);
        auto* c = b->AddComponent<CircleCollider2D>();
        c->SetRadius(50);
        c->SetSharedMaterial(std::move(material));
        b->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        return b;
    }
    GameObject* Box(Vec2 at, Vec2 size) {
        GameObject* b = world_.CreateObject("box");
        b->transform().SetPosition(at);
        b->AddComponent<BoxCollider2D>()->SetSize(size);
        return b;
    }
    GameObject* Edge(std::vector<Vec2> points) {
        GameObject* e = world_.CreateObject("edge");
        e->AddComponent<EdgeCollider2D>()->SetPoints(std::move(points));
        return e;
    }
    static Vec2 Pos(GameObject* o) { return o->transform().position().xy(); }
    static Rigidbody2D* Body(GameObject* o) { return o->GetComponent<Rigidbody2D>(); }

    World world_;
    std::unique_ptr<PhysicsWorld> physics_ = std::make_unique<PhysicsWorld>(world_);
    GameObject* canvas_;
};

TEST_F(PhysicsBodies, BallWithoutItsBodyStaysAndANewBodyDropsItFromRest) {
    GameObject* ball = Ball({0, 3});
    world_.Frames(20);
    ASSERT_LT(Body(ball)->velocity().y, -2.f);
    world_.Destroy(Body(ball));
    world_.Frame();  // still falls this frame; the body goes at its end
    ASSERT_EQ(Body(ball), nullptr);
    auto* collider = ball->GetComponent<CircleCollider2D>();
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    const Vec2 frozen = Pos(ball);
    world_.Frames(30);
    EXPECT_EQ(Pos(ball), frozen);

    // Body-less, it is still a collider: another ball lands on it.
    GameObject* other = Ball({frozen.x, frozen.y + 2});
    other->AddComponent<Counter>();
    world_.Frames(90);
    EXPECT_GE(other->GetComponent<Counter>()->enters, 1);
    EXPECT_NEAR(Pos(other).y, frozen.y + 2 * kBallRadius, 0.02f);

    // Moved by code (as the board carries it), then given a new body with the defaults.
    world_.Destroy(other);
    ball->transform().SetPosition({3, 2});
    auto* rb = ball->AddComponent<Rigidbody2D>();
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
    world_.Frame();
    EXPECT_NEAR(rb->velocity().y, -9.81f / 60, 1e-4f);
    EXPECT_NEAR(Pos(ball).x, 3, 1e-5f);
    EXPECT_LT(Pos(ball).y, 2);
    EXPECT_EQ(rb->body()->GetType(), b2_dynamicBody);
    EXPECT_EQ(rb->body()->GetFixtureList(), collider->fixtures().front());
}

TEST_F(PhysicsBodies, DynamicBodyFollowsCodeMovesKeepingItsVelocity) {
    GameObject* ball = Ball({0, 3});
    Body(ball)->SetVelocity({2, 0});
    world_.Frames(10);
    const Vec2 v = Body(ball)->velocity();
    ball->transform().SetPosition({-3, 5});  // a re-entry point
    world_.Frame();
    EXPECT_NEAR(Pos(ball).x, -3 + (v.x / 60), 1e-4f);
    EXPECT_NEAR(Pos(ball).y, 5 + (v.y - 9.81f / 60) / 60, 1e-4f);
    EXPECT_NEAR(Body(ball)->velocity().x, 2, 1e-5f);
}

TEST_F(PhysicsBodies, KinematicBodyIsFrozenAndDynamicAgainFalls) {
    GameObject* bumper = Ball({0, 3});
    Body(bumper)->SetVelocity({1, 1});
    world_.Frames(5);
    Body(bumper)->SetKinematic(true);
    ASSERT_TRUE(Body(bumper)->isKinematic());
    const Vec2 at = Pos(bumper);
    world_.Frames(30);
    EXPECT_EQ(Pos(bumper), at);
    Body(bumper)->SetKinematic(false);
    world_.Frames(10);
    EXPECT_LT(Pos(bumper).y, at.y - 0.1f);
}

TEST_F(PhysicsBodies, MassIsTheBodysWhateverTheColliderSize) {
    for (float radius : {10.f, 50.f, 200.f}) {
        GameObject* b = Ball({radius / 10, 0});
        b->GetComponent<CircleCollider2D>()->SetRadius(radius);
        Body(b)->SetGravityScale(0);
        Body(b)->AddForce({1, 0}, ForceMode2D::Impulse);
        EXPECT_NEAR(Body(b)->velocity().x, 1.f, 1e-5f) << radius;
        Body(b)->SetMass(4);
        Body(b)->AddForce({1, 0}, ForceMode2D::Impulse);
        EXPECT_NEAR(Body(b)->velocity().x, 1.25f, 1e-5f) << radius;
        world_.Destroy(b);
    }
}

/// The distance from `p` to the surface of a box (negative inside).
float BoxGap(Vec2 p, Vec2 centre, float degrees, Vec2 size) {
    const float a = -degrees * kDegToRad;
    const Vec2 d = p - centre;
    const Vec2 local{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
    const float dx = std::fabs(local.x) - size.x / 2, dy = std::fabs(local.y) - size.y / 2;
    const float outside = Vec2(std::max(dx, 0.f), std::max(dy, 0.f)).Length();
    return outside + std::min(std::max(dx, dy), 0.f);
}

struct PushCase {
    const char* name;
    Vec2 boxAt, boxSize;
    Vec2 ballAt;
    Vec2 stepPerFrame;           // code moves the box by this each frame...
    float degreesPerFrame;       // ...and turns it by this
    bool floor;                  // the ball rests on a floor beside the box
    float minSpeed;              // the ball's speed, once pushed, at least
    bool kinematicBody = false;  // the box has a kinematic Rigidbody2D (a frozen bumper)
};

class PhysicsPush : public PhysicsBodies, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PhysicsPush, CodeMovedColliderPushesRestingBall) {
    const PushCase& pc = GetParam();
    if (pc.floor) Edge({{-6, 0}, {6, 0}});
    GameObject* box = Box(pc.boxAt, pc.boxSize);
    if (pc.kinematicBody) box->AddComponent<Rigidbody2D>()->SetKinematic(true);
    GameObject* ball = Ball(pc.ballAt);
    world_.Frames(60);  // settle
    const Vec2 start = Pos(ball);
    float worst = 1e9f, fastest = 0;
    for (int i = 1; i <= 36; ++i) {
        Transform& t = box->transform();
        t.SetPosition(t.position() + Vec3(pc.stepPerFrame));
        t.SetAngle(t.angle() + pc.degreesPerFrame);
        world_.Frame();
        worst = std::min(worst, BoxGap(Pos(ball), Pos(box), t.angle(), pc.boxSize) - kBallRadius);
        fastest = std::max(fastest, Body(ball)->velocity().Length());
    }
    EXPECT_EQ(box->GetComponent<BoxCollider2D>()->body()->GetType(), b2_kinematicBody);
    EXPECT_GT(worst, -0.03f) << "the box went into the ball";
    EXPECT_GT((Pos(ball) - start).Length(), 1.0f) << "the ball was not pushed";
    // Pushed, it moves at the mover's speed; a mover that jumped would only shove it out of
    // the overlap, leaving it without speed.
    EXPECT_GT(fastest, pc.minSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    Movers, PhysicsPush,
    ::testing::Values(
        // A saw: the ball rests near one end of a box that turns 10 degrees a frame.
        PushCase{"saw", {0, 0}, {3, 0.4f}, {1, 0.2f + kBallRadius + 0.01f}, {0, 0}, 10, false, 8},
        // A lift: the box rises 0.1 a frame under the ball.
        PushCase{
            "lift", {0, 0}, {2, 0.4f}, {0, 0.2f + kBallRadius + 0.01f}, {0, 0.1f}, 0, false, 5},
        // The same lift as a frozen bumper on a board that code scrolls.
        PushCase{"kinematic_body_lift",
                 {0, 0},
                 {2, 0.4f},
                 {0, 0.2f + kBallRadius + 0.01f},
                 {0, 0.1f},
                 0,
                 false,
                 5,
                 true},
        // A pusher: the box slides 0.1 a frame into a ball resting on the floor.
        PushCase{"pusher", {-1.5f, 1.01f}, {0.4f, 2}, {0, kBallRadius}, {0.1f, 0}, 0, true, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, JumpTooLargeForOneStepTeleports) {
    GameObject* box = Box({0, 0}, {1, 1});
    world_.Frame();
    box->transform().SetPosition({0.5f, 0});  // driven
    world_.Frame();
    b2Body* body = box->GetComponent<BoxCollider2D>()->body();
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(0.5f, 0));
    box->transform().SetPosition({4, 0});  // a snap back: no sweep through the scene
    world_.Frame();
    EXPECT_EQ(body->GetPosition(), b2Vec2(4, 0));
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    world_.Frame();  // not moved again: it stays put
    EXPECT_EQ(body->GetPosition(), b2Vec2(4, 0));
}

enum class Wall { Static, MovedByCode, ThinDynamicBox };

class PhysicsBullet : public PhysicsBodies, public ::testing::WithParamInterface<Wall> {};

TEST_P(PhysicsBullet, FastSmallBulletDoesNotTunnel) {
    GameObject* wall = nullptr;
    if (GetParam() == Wall::ThinDynamicBox) {
        wall = Box({0, 0}, {0.02f, 2});
        auto* rb = wall->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetMass(50);
    } else {
        wall = Edge({{0, -1}, {0, 1}});
    }
    GameObject* bullet = world_.CreateObject("bullet");
    bullet->transform().SetPosition({-3, 0.3f});
    bullet->AddComponent<CircleCollider2D>()->SetRadius(0.22f);
    auto* rb = bullet->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->SetVelocity({60, 0});
    bullet->AddComponent<Counter>();
    for (int i = 0; i < 20; ++i) {
        if (GetParam() == Wall::MovedByCode)  // sliding along itself, so kinematic
            wall->transform().SetPosition({0, 0.05f * static_cast<float>(i % 2)});
        world_.Frame();
    }
    EXPECT_LT(Pos(bullet).x, Pos(wall).x);
    EXPECT_EQ(bullet->GetComponent<Counter>()->enters, 1);
}

INSTANTIATE_TEST_SUITE_P(Walls, PhysicsBullet,
                         ::testing::Values(Wall::Static, Wall::MovedByCode, Wall::ThinDynamicBox));

TEST_F(PhysicsBodies, TimeScaleZeroHaltsTheSimulation) {
    Edge({{-5, 0}, {5, 0}});
    GameObject* ball = Ball({0, 3});
    world_.Frames(10);
    const Vec2 at = Pos(ball);
    const Vec2 v = Body(ball)->velocity();
    world_.SetTimeScale(0);
    world_.Frames(30);
    EXPECT_EQ(Pos(ball), at);
    EXPECT_EQ(Body(ball)->velocity(), v);
    world_.SetTimeScale(1);
    world_.Frame();
    EXPECT_LT(Pos(ball).y, at.y);
}

/// Bouncing balls among fixed and turning shapes; every pose after `frames` frames.
std::vector<float> Simulate(int frames) {
    World world;
    PhysicsWorld physics(world);
    GameObject* canvas = world.CreateObject("canvas");
    canvas->transform().SetLocalScale({1.f / 96, 1.f / 96, 1});
    auto bounce = std::make_shared<PhysicsMaterial2D>(0.8f, 0.4f);
    GameObject* walls = world.CreateObject("walls");
    walls->AddComponent<EdgeCollider2D>()->SetPoints({{-5, 8}, {-5, -8}, {5, -8}, {5, 8}});
    std::vector<GameObject*> saws, balls;
    for (int i = 0; i < 6; ++i) {
        GameObject* s = world.CreateObject("saw");
        s->transform().SetPosition(
            {-3.f + 1.2f * static_cast<float>(i), -2.f + 0.7f * static_cast<float>(i % 3)});
        s->AddComponent<BoxCollider2D>()->SetSize({1.2f, 0.2f});
        saws.push_back(s);
    }
    for (int i = 0; i < 8; ++i) {
        GameObject* b = world.CreateObject("ball", &canvas->transform());
        b->transform().SetPosition(
            {-4.f + 1.1f * static_cast<float>(i), 4.f + 0.3f * static_cast<float>(i % 4)});
        auto* c = b->AddComponent<CircleCollider2D>();
        c->SetRadius(50);
        c->SetSharedMaterial(bounce);
        b->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        balls.push_back(b);
    }
    for (int f = 0; f < frames; ++f) {
        for (GameObject* s : saws)
            s->transform().SetAngle(s->transform().angle() + 7);
        world.Frame();
    }
    std::vector<float> out;
    for (GameObject* b : balls) {
        out.push_back(b->transform().position().x);
        out.push_back(b->transform().position().y);
        out.push_back(b->transform().angle());
    }
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameSimulationBitForBit) {
    const std::vector<float> a = Simulate(300);
    const std::vector<float> b = Simulate(300);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_NE(a, Simulate(299));  // the scene does move
}

TEST_F(PhysicsBodies, OverlapPointFindsTheCollidersUnderAPoint) {
    GameObject* ball = world_.CreateObject("bumper", &canvas_->transform());
    ball->transform().SetPosition({1, 1});
    ball->AddComponent<CircleCollider2D>()->SetRadius(50);
    GameObject* box = Box({-2, 0}, {2, 0.5f});
    box->transform().SetAngle(90);                  // now 0.5 wide, 2 tall
    GameObject* under = Box({1, 1}, {0.2f, 0.2f});  // beneath the ball's centre
    GameObject* hidden = Box({3, 3}, {1, 1});
    hidden->SetActive(false);
    GameObject* off = Box({-3, -3}, {1, 1});
    off->GetComponent<BoxCollider2D>()->SetEnabled(false);
    world_.Frame();

    auto* ballCollider = ball->GetComponent<CircleCollider2D>();
    auto* underCollider = under->GetComponent<BoxCollider2D>();
    EXPECT_EQ(physics_->OverlapPoint({1, 1}),
              (std::vector<Collider2D*>{ballCollider, underCollider}));
    EXPECT_EQ(physics_->OverlapPoint({1.5f, 1}),
              (std::vector<Collider2D*>{ballCollider}));  // r 0.52
    EXPECT_TRUE(physics_->OverlapPoint({1.55f, 1}).empty());
    EXPECT_EQ(physics_->OverlapPoint({-2, 0.9f}),
              (std::vector<Collider2D*>{box->GetComponent<BoxCollider2D>()}));
    EXPECT_TRUE(physics_->OverlapPoint({-2.9f, 0}).empty());
    EXPECT_TRUE(physics_->OverlapPoint({3, 3}).empty());
    EXPECT_TRUE(physics_->OverlapPoint({-3, -3}).empty());

    canvas_->transform().SetLocalScale({2.f / 96, 1.f / 96, 1});  // the ball's world scale grows
    world_.Frame();
    EXPECT_EQ(physics_->OverlapPoint({ball->transform().position().x + 1.0f, 1}),
              (std::vector<Collider2D*>{ballCollider}));
}

// A circle finds what a bumper of that size would touch: edges (which no point is inside),
// boxes and circles within reach, not those a hair beyond, nor hidden or disabled ones.
TEST_F(PhysicsBodies, OverlapCircleFindsEdgesBoxesAndCirclesWithinReach) {
    GameObject* floor = Edge({{-5, 0}, {5, 0}});
    GameObject* ramp = Edge({{2, 2}, {4, 4}, {6, 4}});
    GameObject* ball = world_.CreateObject("bumper", &canvas_->transform());
    ball->transform().SetPosition({-3, 3});
    ball->AddComponent<CircleCollider2D>()->SetRadius(50);  // r 0.52
    GameObject* box = Box({0, 5}, {2, 1});                  // y 4.5..5.5
    GameObject* hidden = Box({0, 1}, {1, 1});
    hidden->SetActive(false);
    GameObject* off = Box({0, 2}, {1, 1});
    off->GetComponent<BoxCollider2D>()->SetEnabled(false);
    world_.Frame();

    auto* floorC = floor->GetComponent<EdgeCollider2D>();
    auto* rampC = ramp->GetComponent<EdgeCollider2D>();
    auto* ballC = ball->GetComponent<CircleCollider2D>();
    auto* boxC = box->GetComponent<BoxCollider2D>();
    struct Case {
        Vec2 at;
        float radius;
        std::vector<Collider2D*> found;
    };
    const Case cases[] = {
        {{0, 0.5f}, 0.52f, {floorC}},          // an edge below the centre
        {{0, 0.55f}, 0.52f, {}},               // just out of its reach
        {{3.5f, 2.5f}, 0.75f, {rampC}},        // the ramp's first segment, 0.707 away
        {{3.5f, 2.5f}, 0.68f, {}},             // (edges keep Box2D's skin of 0.01)
        {{-3, 2}, 0.5f, {ballC}},              // circles 1.0 apart, reaching 1.02
        {{-3, 1.4f}, 1.45f, {floorC, ballC}},  // both, in creation order
        {{0, 4}, 0.52f, {boxC}},               // below the box's face
        {{0, 1.5f}, 0.52f, {}},                // the hidden and the disabled boxes are skipped
        {{-1.5f, 4}, 0.52f, {}},               // off the box's corner by 0.5 * sqrt(2) > 0.52
    };
    for (const Case& c : cases)
        EXPECT_EQ(physics_->OverlapCircle(c.at, c.radius), c.found)
            << "at (" << c.at.x << ", " << c.at.y << ") radius " << c.radius;
}

TEST_F(PhysicsBodies, ComponentsOutlivingThePhysicsWorldAreInert) {
    Edge({{-5, 0}, {5, 0}});
    GameObject* ball = Ball({0, 2});
    world_.Frames(10);
    physics_.reset();
    const Vec2 at = Pos(ball);
    world_.Frames(5);
    EXPECT_EQ(Pos(ball), at);
    Body(ball)->SetVelocity({1, 1});
    Body(ball)->AddForce({1, 0}, ForceMode2D::Impulse);
    Body(ball)->SetKinematic(true);
    ball->GetComponent<CircleCollider2D>()->SetRadius(10);
    ball->SetActive(false);
    ball->SetActive(true);
    world_.Destroy(Body(ball));
    world_.Frame();
    world_.Destroy(ball);
    world_.Frame();
    EXPECT_EQ(world_.FindWithTag("ball"), nullptr);
}

}  // namespace
}  // namespace zv
