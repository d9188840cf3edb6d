// Contacts as behaviours hear them: bounces, the bounce threshold, switching colliders and
// materials off at run time, and what a rebuilt or retyped body must not send.
#include <gtest/gtest.h>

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

/// Writes "enter:<tag>" / "exit:<tag>" for every contact event, and keeps the last one.
class Recorder : public Behaviour {
  public:
    // Partner tags in the order heard. Tests compare the whole list, so a doubled enter or a stray
    // exit fails them as surely as a missing event.
    std::vector<std::string> events;
    Collision2D lastEnter;
    Vec2 velocityAtEnter;
    void OnCollisionEnter2D(const Collision2D& c) override {
        events.push_back("enter:" + c.gameObject->tag());
        lastEnter = c;
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        events.push_back("exit:" + c.gameObject->tag());
    }
};

class PhysicsContacts : public ::testing::Test {
  protected:
    // The canvas scale makes 96 local units one world unit. Every Ball() shares the one bounce_
    // material, so a test that calls bounce_->SetBounciness changes all balls of the fixture at
    // once.
    PhysicsContacts() {
        canvas_ = world_.CreateObject("canvas");
        canvas_->transform().SetLocalScale({1.f / 96, 1.f / 96, 1});
        bounce_ = std::make_shared<PhysicsMaterial2D>(0.8f, 0.4f);
    }

    /// The game's ball: radius 50 canvas units (0.52 world units), a bullet, bouncy material.
    GameObject* Ball(Vec2 at) {
        GameObject* b = world_.CreateObject("ball", &canvas_->transform());
        b->SetTag("ball");
        // The position is in world units even though the parent is scaled: {0, 2} puts the ball 2
        // above the origin, not 2/96.
        b->transform().SetPosition(at);
        auto* c = b->AddComponent<CircleCollider2D>();
        c->SetRadius(50);
        c->SetSharedMaterial(bounce_);
        b->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        b->AddComponent<Recorder>();
        return b;
    }
    /// A two-segment floor through (-4, y), (0, y), (4, y), in world units.
    GameObject* Floor(float y, Transform* parent = nullptr) {
        GameObject* f = world_.CreateObject("floor", parent);
        f->SetTag("floor");
        // The points are local to the floor, so they are world units only while `parent` is
        // unscaled and at the origin, as the holder object is. A ball dropped at x = 0 lands on
        // the joint of the two segments and must still hear a single enter.
        f->AddComponent<EdgeCollider2D>()->SetPoints({{-4, y}, {0, y}, {4, y}});
        f->AddComponent<Recorder>();
        return f;
    }
    // The object must carry a Recorder, since the pointer is not checked; Ball() and Floor() both
    // add one.
    static std::vector<std::string>& Events(GameObject* o) {
        return o->GetComponent<Recorder>()->events;
    }
    static Rigidbody2D* Body(GameObject* o) { return o->GetComponent<Rigidbody2D>(); }
    static float Y(GameObject* o) { return o->transform().position().y; }

    /// Frames until `o` has heard a contact begin; the frame count, or -1 after `limit`.
    int FramesUntilEnter(GameObject* o, int limit = 240) {
        // Only events that arrive after this call count, so a second call waits for a fresh
        // contact and not the one already heard. Exits in between are passed over.
        const size_t before = Events(o).size();
        for (int i = 1; i <= limit; ++i) {
            world_.Frame();
            for (size_t k = before; k < Events(o).size(); ++k)
                if (Events(o)[k].rfind("enter:", 0) == 0) return i;
        }
        return -1;
    }
    /// The highest upward speed of `o` over the next `frames` frames.
    float PeakUpwardSpeed(GameObject* o, int frames) {
        // Starting at 0 means a ball that only falls or rests gives 0, never a negative speed.
        // Speeds are read after each frame, so gravity has already taken up to about 0.16 off a
        // rebound.
        float peak = 0;
        for (int i = 0; i < frames; ++i) {
            world_.Frame();
            peak = std::max(peak, Body(o)->velocity().y);
        }
        return peak;
    }

    // Order matters: physics_ is built from world_, so it must be declared after it, and is then
    // destroyed before it. The objects behind canvas_ and the helpers' raw pointers belong to
    // world_.
    World world_;
    PhysicsWorld physics_{world_};
    GameObject* canvas_;
    std::shared_ptr<PhysicsMaterial2D> bounce_;
};

TEST_F(PhysicsContacts, BallBouncesOffEdgeAndBothSidesHearEnterThenExit) {
    GameObject* floor = Floor(0);
    GameObject* ball = Ball({0.5f, 2.0f});

    ASSERT_GT(FramesUntilEnter(ball), 0);
    // A copy, because the recorder overwrites lastEnter at the next enter.
    const Collision2D seen = ball->GetComponent<Recorder>()->lastEnter;
    // Each side hears the contact from its own view: gameObject, collider and rigidbody are the
    // partner's, otherCollider is the listener's own. The floor has no Rigidbody2D, hence the
    // null.
    EXPECT_EQ(seen.gameObject, floor);
    EXPECT_EQ(seen.collider, floor->GetComponent<EdgeCollider2D>());
    EXPECT_EQ(seen.otherCollider, ball->GetComponent<CircleCollider2D>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_NEAR(seen.point.x, 0.5f, 0.05f);
    EXPECT_NEAR(seen.point.y, 0.0f, 0.05f);
    // Fallen about 1.5 units: the floor comes up at the ball at about 5.4 units per second.
    EXPECT_NEAR(seen.relativeVelocity.y, 5.4f, 0.4f);
    // The same impact from the floor's view: the relative velocity is the partner's minus the
    // listener's, so the sign flips.
    const Collision2D floorSeen = floor->GetComponent<Recorder>()->lastEnter;
    EXPECT_EQ(floorSeen.gameObject, ball);
    EXPECT_EQ(floorSeen.rigidbody, Body(ball));
    EXPECT_NEAR(floorSeen.relativeVelocity.y, -5.4f, 0.4f);

    // It leaves the floor going up with about 0.8 of its impact speed, and rises again.
    const float peak = PeakUpwardSpeed(ball, 10);
    // 0.8 * 5.4 is about 4.3, less a little gravity, which lies between the bounds of 3.24 and
    // 5.4.
    EXPECT_GT(peak, 0.6f * 5.4f);
    EXPECT_LT(peak, 5.4f);
    EXPECT_GT(Y(ball), 0.52f + 0.2f);
    // Ten frames are too few for a second landing, as a rebound at 4.3 stays up for about 53
    // frames, so exactly one pair is due.
    EXPECT_EQ(Events(ball), (std::vector<std::string>{"enter:floor", "exit:floor"}));
    EXPECT_EQ(Events(floor), (std::vector<std::string>{"enter:ball", "exit:ball"}));
}

// A drop of h hits at sqrt(2 * 9.81 * h): 0.02 gives about 0.63 units per second and 0.2 about
// 1.98. The case bounces only if that exceeds the threshold.
struct ThresholdCase {
    const char* name;
    float dropHeight;  // above resting height
    float threshold;   // PhysicsWorld::restitutionThreshold
    bool bounces;
};

class PhysicsThreshold : public PhysicsContacts,
                         public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(PhysicsThreshold, OnlyImpactsAboveTheThresholdBounce) {
    const ThresholdCase& tc = GetParam();
    physics_.restitutionThreshold = tc.threshold;
    Floor(0);
    GameObject* ball = Ball({0, 50.f / 96 + tc.dropHeight});
    ASSERT_GT(FramesUntilEnter(ball), 0);
    const float peak = PeakUpwardSpeed(ball, 20);
    // With 0.8 bounciness the rebounds would start near 1.58 and 0.5, so the two limits tell a
    // bounce from a ball that stays down.
    if (tc.bounces)
        EXPECT_GT(peak, 0.5f) << tc.name;
    else
        EXPECT_LT(peak, 0.1f) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(Impacts, PhysicsThreshold,
                         ::testing::Values(ThresholdCase{"slow_0_6_per_s", 0.02f, 1.0f, false},
                                           ThresholdCase{"fast_2_per_s", 0.2f, 1.0f, true},
                                           ThresholdCase{"fast_2_per_s_under_raised_threshold",
                                                         0.2f, 3.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Off { Collider, Object, Parent };

class PhysicsSwitchedOff : public PhysicsContacts, public ::testing::WithParamInterface<Off> {};

TEST_P(PhysicsSwitchedOff, BallPassesWithoutEventsAndMeetsItAgainWhenBack) {
    GameObject* holder = world_.CreateObject("holder");
    GameObject* floor = Floor(0, &holder->transform());
    auto turn = [&](bool on) {
        switch (GetParam()) {
            case Off::Collider:
                floor->GetComponent<EdgeCollider2D>()->SetEnabled(on);
                break;
            case Off::Object:
                floor->SetActive(on);
                break;
            case Off::Parent:
                holder->SetActive(on);
                break;
        }
    };
    // One frame with the floor on, so that switching it off acts on a collider the simulation has
    // already run with.
    world_.Frame();
    turn(false);
    GameObject* ball = Ball({0, 1.5f});
    // One second of free fall covers about 4.9 units, well past the floor; a ball that was stopped
    // would sit at 0.52.
    world_.Frames(60);
    EXPECT_LT(Y(ball), -1.0f);
    EXPECT_TRUE(Events(ball).empty());
    EXPECT_TRUE(Events(floor).empty());

    turn(true);
    // The first ball is already below the floor, so a new one has to test its return.
    GameObject* second = Ball({2, 1.5f});
    EXPECT_GT(FramesUntilEnter(second), 0);
    EXPECT_EQ(Events(second).front(), "enter:floor");
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsSwitchedOff,
                         ::testing::Values(Off::Collider, Off::Object, Off::Parent));

TEST_F(PhysicsContacts, HiddenBallTouchesNothingAndIsNotMovedUntilShown) {
    Floor(0);
    GameObject* ball = Ball({0, 0.8f});
    world_.Frame();
    ball->SetActive(false);
    // The gap to the floor is only 0.28, about 14 frames of falling, so a ball still simulated
    // would both move and record an enter within the 60 frames.
    const float y = Y(ball);
    world_.Frames(60);
    EXPECT_EQ(Y(ball), y);
    EXPECT_TRUE(Events(ball).empty());
    ball->SetActive(true);
    EXPECT_GT(FramesUntilEnter(ball), 0);
}

// The first way swaps the material on each collider; the second edits the shared material, and no
// collider is told by the test.
enum class Unbounce { RemoveMaterial, ZeroBounciness };

class PhysicsMaterialChange : public PhysicsContacts,
                              public ::testing::WithParamInterface<Unbounce> {};

TEST_P(PhysicsMaterialChange, ChangeInFlightStopsTheNextBounce) {
    Floor(0);
    GameObject* ball = Ball({0, 2.0f});
    // A second collider on the same material must follow a change of its values too.
    GameObject* other = Ball({3, 2.0f});
    ASSERT_GT(FramesUntilEnter(ball), 0);
    ASSERT_GT(PeakUpwardSpeed(ball, 10), 3.0f);  // the first impact bounced
    if (GetParam() == Unbounce::RemoveMaterial) {
        ball->GetComponent<CircleCollider2D>()->SetSharedMaterial(nullptr);
        other->GetComponent<CircleCollider2D>()->SetSharedMaterial(nullptr);
    } else {
        bounce_->SetBounciness(0);
    }
    // Gravity ends this climb; the next enter is then the second landing, the first one after the
    // change.
    while (Body(ball)->velocity().y > 0)
        world_.Frame();
    ASSERT_GT(FramesUntilEnter(ball), 0);
    EXPECT_LT(PeakUpwardSpeed(ball, 20), 0.1f);
    EXPECT_LT(PeakUpwardSpeed(other, 1), 0.1f);
    // Holds for both ways: a collider without a material also reports zero.
    EXPECT_FLOAT_EQ(ball->GetComponent<CircleCollider2D>()->bounciness(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsMaterialChange,
                         ::testing::Values(Unbounce::RemoveMaterial, Unbounce::ZeroBounciness));

TEST_F(PhysicsContacts, RebuildingOrMovingATouchingColliderSendsNoEvents) {
    GameObject* box = world_.CreateObject("box");
    box->SetTag("box");
    box->AddComponent<BoxCollider2D>()->SetSize({4, 0.5f});
    box->AddComponent<Recorder>();
    // The box top is at 0.25 and the ball's underside at about 0.08, so they overlap from the
    // start and the contact begins without a fall.
    GameObject* ball = Ball({0, 0.6f});
    // Without bounce the ball settles on one contact; bouncing would add enter and exit pairs of
    // its own.
    bounce_->SetBounciness(0);
    world_.Frames(90);
    ASSERT_EQ(Events(ball), (std::vector<std::string>{"enter:box"}));

    box->transform().SetLocalScale({1.5f, 1, 1});  // rebuilt wider: same contact
    world_.Frames(5);
    box->GetComponent<BoxCollider2D>()->SetSharedMaterial(bounce_);  // new friction and bounce
    world_.Frames(5);
    for (int i = 0; i < 20; ++i) {  // code moves it: static becomes kinematic
        // The first pass sets the position it already has; real movement starts at i = 1 and goes
        // 0.01 a frame, up to 0.19.
        box->transform().SetPosition({0, 0.01f * static_cast<float>(i)});
        world_.Frame();
    }
    EXPECT_EQ(Events(ball), (std::vector<std::string>{"enter:box"}));
    EXPECT_EQ(Events(box), (std::vector<std::string>{"enter:ball"}));
    // Shows that the moves really did retype the body, so the unchanged event lists above cover
    // that case.
    EXPECT_EQ(box->GetComponent<BoxCollider2D>()->body()->GetType(), b2_kinematicBody);
}

TEST_F(PhysicsContacts, DestroyedPartnerEndsSilentlyAndANewOneIsMetAfresh) {
    GameObject* floor = Floor(0);
    GameObject* ball = Ball({0, 0.6f});
    bounce_->SetBounciness(0);
    // Sleep matters here: a sleeping body is not simulated, so it would hang in the air if
    // removing the floor did not wake it.
    for (int i = 0; i < 120 && !Body(ball)->IsSleeping(); ++i)
        world_.Frame();
    ASSERT_TRUE(Body(ball)->IsSleeping());
    ASSERT_EQ(Events(ball), (std::vector<std::string>{"enter:floor"}));

    world_.Destroy(floor);  // what rested on it must wake and fall
    world_.Frames(30);
    EXPECT_LT(Y(ball), -0.5f);
    // The ball has left the floor, yet no exit is recorded, because the partner was destroyed.
    EXPECT_EQ(Events(ball), (std::vector<std::string>{"enter:floor"}));

    // A new floor (which may well reuse the old one's memory) is a new partner.
    Floor(-3);
    // If the old contact were remembered by address, a new floor at that address would look
    // already touched and this enter would be lost.
    EXPECT_GT(FramesUntilEnter(ball), 0);
    EXPECT_EQ(Events(ball), (std::vector<std::string>{"enter:floor", "enter:floor"}));
}

}  // namespace
}  // namespace zv
