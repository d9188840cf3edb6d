// Electric barriers: their rhythm, a ball that meets one dead or live, a hint switching one off
// in the middle of a discharge, and a bomb that blows up on one without changing its beat.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/LineRenderer.h"
#include "game/level/boosts/Bomb.h"
#include "game/level/boosts/BombExplosion.h"
#include "game/level/hazards/BarrierGlow.h"
#include "game/level/hazards/Electric.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/play/Ball.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

// BuildBarrier has to run first in each test, because every helper and check below goes through
// the pointers it fills. The `timer` here hides the fixture's level clock of the same name, so in
// these tests it means the barrier's own timer.
class BarrierTest : public LevelPlayFixture {
  protected:
    /// A level with one barrier, by default from (-2, 8) to (2, 8) on the board: world height -2.
    void BuildBarrier(float delay, Vec2 from = {-2, 8}, Vec2 to = {2, 8}) {
        // With the default ends and a delay of 1 this gives "barriers": [{"from": [-2, 8], "to":
        // [2, 8], "delay": 1}].
        std::ostringstream field;
        field << R"("barriers": [{"from": [)" << from.x << ", " << from.y << R"(], "to": [)" << to.x
              << ", " << to.y << R"(], "delay": )" << delay << "}]";
        Build({.fields = field.str()});
        timer = world.FindObjectOfType<ElectricTimer>();
        // A fatal assertion needs a function returning void, so the helper hands its results over
        // in members.
        ASSERT_NE(timer, nullptr);
        barrier = timer->gameObject();
        arc = barrier->GetComponent<LineRenderer>();
        band = barrier->GetComponent<BoxCollider2D>();
        voice = barrier->GetComponent<AudioSource>();
        glow = barrier->GetComponent<BarrierGlow>();
    }
    bool Live() const { return arc->enabled(); }

    // `at` is a world point although the object becomes a child of the board. Any tag but the
    // bomb's gets the radius 50.
    GameObject* Drop(const std::string& tag, Vec2 at) {
        world.BeginBatch();
        GameObject* o = world.CreateObject(tag, &board->transform());
        o->SetTag(tag);
        o->transform().SetPosition(at);
        o->AddComponent<CircleCollider2D>()->SetRadius(tag == Constants::BOMB_TAG ? 21 : 50);
        o->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        world.EndBatch();
        return o;
    }

    // Holds only for the default ends: board height 8 on a board standing at -10. The slanted
    // barrier works with its own coordinates.
    static constexpr float kBarrierY = -2;
    ElectricTimer* timer = nullptr;
    GameObject* barrier = nullptr;
    LineRenderer* arc = nullptr;
    BoxCollider2D* band = nullptr;
    AudioSource* voice = nullptr;
    BarrierGlow* glow = nullptr;
};

// Nine seconds are three cycles of one dead and two live seconds: live from 1 to 3, 4 to 6 and 7
// to 9, so three discharges and about 360 live frames.
TEST_F(BarrierTest, WithDelayOneItIsLiveTwoSecondsOfEveryThreeWithOneSoundEach) {
    BuildBarrier(1);
    int live = 0, discharges = 0, firstLive = -1;
    bool was = false;
    for (int i = 0; i < 9 * 60; ++i) {
        world.Frame();
        ASSERT_EQ(band->enabled(), Live()) << "the lethal band goes with the arc, frame " << i;
        if (Live()) ++live;
        if (Live() && !was) {
            ++discharges;
            if (firstLive < 0) firstLive = i;
            EXPECT_TRUE(voice->isPlaying()) << "discharge at frame " << i;
            // Silenced by hand so that the branch below can catch a second start within the same
            // discharge. That branch also covers the first dead frame after it.
            voice->Stop();
        } else if (was) {
            EXPECT_FALSE(voice->isPlaying()) << "one sound per discharge, frame " << i;
        }
        was = Live();
    }
    EXPECT_NEAR(firstLive, 60, 1);  // dead for `delay` after the load
    EXPECT_EQ(discharges, 3);
    EXPECT_NEAR(live, 6 * 60, 4);
}

// The line rises 3 over 4 units, so it passes (-1, -2.5) and (0, -1.75). The two points that must
// miss still lie inside the upright rectangle around the ends, so a band that was not turned along
// the line would fail here.
TEST_F(BarrierTest, ASlantedBarrierSpansItsTwoEndsAndKillsOnlyAlongThem) {
    // Board (-3, 6) to (1, 9): world (-3, -4) to (1, -1).
    BuildBarrier(0.2f, {-3, 6}, {1, 9});
    auto* electric = barrier->GetComponent<Electric>();
    const Vec3 a = electric->transformPointA->transform().position();
    const Vec3 e = electric->transformPointB->transform().position();
    EXPECT_NEAR(a.x, -3, 1e-3);
    EXPECT_NEAR(a.y, -4, 1e-3);
    EXPECT_NEAR(e.x, 1, 1e-3);
    EXPECT_NEAR(e.y, -1, 1e-3);
    // The band is disabled while the barrier is dead, so the overlap checks wait for a discharge.
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 60));
    world.Frame();
    EXPECT_TRUE(band->OverlapPoint({-1, -2.5f})) << "the middle of the span";
    EXPECT_TRUE(band->OverlapPoint({0, -1.75f})) << "three quarters along";
    EXPECT_FALSE(band->OverlapPoint({-1, -1.5f})) << "a unit off the line";
    EXPECT_FALSE(band->OverlapPoint({0, -2.5f}));
}

TEST_F(BarrierTest, TheArcChangesShapeTwentyTimesASecondBetweenThePosts) {
    BuildBarrier(0.5f);
    auto* electric = barrier->GetComponent<Electric>();
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 60));
    int changes = 0;
    // A copy, since the arc's own points are compared with it after the next frame. Twenty changes
    // in 60 frames means a new shape every third frame.
    std::vector<Vec2> last = arc->points;
    for (int i = 0; i < 60; ++i) {
        world.Frame();
        if (arc->points != last) ++changes;
        last = arc->points;
    }
    EXPECT_NEAR(changes, 20, 1);
    ASSERT_EQ(arc->positionCount(), Electric::pointsCount);
    // The ends sit on the posts; the inner points stray at most a tenth of the 4-unit span.
    const Vec2 a = electric->transformPointA->transform().position().xy();
    const Vec2 e = electric->transformPointB->transform().position().xy();
    EXPECT_NEAR(electric->points[0].x, a.x, 1e-4);
    EXPECT_NEAR(electric->points[4].x, e.x, 1e-4);
    EXPECT_NEAR(electric->randomness, 0.4f, 1e-4);
    for (int k = 1; k < 4; ++k) {
        // The inner points are spaced evenly between posts at -2 and 2, so they belong at x = -1,
        // 0 and 1 before straying.
        const float onLine = a.x + (e.x - a.x) * k / 4.f;
        EXPECT_LE(std::fabs(electric->points[static_cast<size_t>(k)].x - onLine), 0.4f + 1e-4);
        EXPECT_LE(std::fabs(electric->points[static_cast<size_t>(k)].y - kBarrierY), 0.4f + 1e-4);
    }
}

struct BallCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool live;
};

class BallThroughBarrier : public BarrierTest, public ::testing::WithParamInterface<BallCase> {};

// The dead case needs no wait: the first discharge is due after 1.5 seconds, about 90 frames, and
// the ball gets at most 60 to fall past.
TEST_P(BallThroughBarrier, ABallDiesOnALiveBarrierAndPassesADeadOne) {
    BuildBarrier(1.5f);
    if (GetParam().live) {
        ASSERT_TRUE(RunUntil([&] { return Live(); }, 120));
    }
    GameObject* ball = Drop(Constants::BALL_TAG, {0, kBarrierY + 0.9f});
    ball->AddComponent<zv::Ball>();
    // The reference turns false once the ball is destroyed, where a raw pointer would dangle.
    Ref<GameObject> handle = ball;
    // Either outcome ends the wait, destruction or a fall to one unit below the barrier. The
    // checks after it tell which one happened.
    const bool passed =
        RunUntil([&] { return !handle || handle->transform().position().y < kBarrierY - 1; }, 60);
    ASSERT_TRUE(passed);
    EXPECT_EQ(handle.get() != nullptr, !GetParam().live);
    EXPECT_EQ(Count(Constants::EXPLOSION_TAG) > 0, GetParam().live);
}

INSTANTIATE_TEST_SUITE_P(Phases, BallThroughBarrier,
                         ::testing::Values(BallCase{"dead", false}, BallCase{"live", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarrierTest, SwitchedOffMidDischargeItGoesDarkAtOnceAndStaysDark) {
    BuildBarrier(1);
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 120));
    // Half a second into a two-second discharge, so the darkness checked below can't be its
    // natural end.
    world.Frames(30);
    ASSERT_TRUE(Live());
    ASSERT_TRUE(voice->isPlaying());

    timer->on = false;  // what the hint does
    world.Frame();
    EXPECT_FALSE(arc->enabled());
    EXPECT_FALSE(band->enabled());
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FLOAT_EQ(glow->Charge(), 0);
    EXPECT_FALSE(glow->idleLine->enabled()) << "an off barrier shows no line at all";

    // A ball where the arc was passes, through several of the old beats.
    GameObject* ball = Drop(Constants::BALL_TAG, {0, kBarrierY + 0.9f});
    ball->AddComponent<zv::Ball>();
    Ref<GameObject> handle = ball;
    // Six seconds cover two full cycles of the old beat, so a timer that merely paused would show
    // the arc again.
    for (int i = 0; i < 6 * 60; ++i) {
        world.Frame();
        ASSERT_FALSE(Live()) << i;
        if (handle && handle->transform().position().y < kBarrierY - 3) {
            handle->GetComponent<Rigidbody2D>()->SetKinematic(true);  // out of the way
        }
    }
    EXPECT_TRUE(handle);
}

TEST_F(BarrierTest, PostsWarnBeforeADischarge) {
    BuildBarrier(2);
    world.Frames(30);  // half a second into the dead phase
    const float resting = glow->Charge();
    // 1.6 of the 2 seconds of delay is late in the dead phase, with about 24 frames left before
    // the discharge.
    ASSERT_TRUE(RunUntil([&] { return timer->timer > 1.6f; }, 200));
    const float charging = glow->Charge();
    EXPECT_FLOAT_EQ(resting, 0);
    EXPECT_GT(charging, 0.5f);
    EXPECT_TRUE(glow->idleLine->enabled()) << "a dead barrier still shows where it is";
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 60));
    EXPECT_FLOAT_EQ(glow->Charge(), 1);
}

TEST_F(BarrierTest, ABombExplodesOnALiveBarrierWhichKeepsItsBeat) {
    BuildBarrier(1);
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 120));
    // Both beats below are counted from this first live frame: 120 frames to the end, 180 to the
    // next start. A blast that restarted the timer would push them later.
    const long liveFrom = world.frameCount();
    GameObject* bomb = Drop(Constants::BOMB_TAG, {0, kBarrierY + 0.6f});
    bomb->AddComponent<Bomb>();
    // The bomb's own throw has to happen first, or it would overwrite the velocity set below.
    world.Frame();
    // The bomb threw itself in a random direction: aim it back at the arc.
    bomb->transform().SetPosition({0, kBarrierY + 0.6f, 0});
    // At 2 units per second the 0.6 units to the arc take at most about 18 frames, well inside
    // both the limit of 60 and the discharge.
    bomb->GetComponent<Rigidbody2D>()->SetVelocity({0, -2});
    Ref<GameObject> handle = bomb;
    ASSERT_TRUE(RunUntil([&] { return !handle; }, 60));
    EXPECT_NE(world.FindObjectOfType<BombExplosion>(), nullptr);
    EXPECT_TRUE(Live());
    // The discharge still ends two seconds after it began, and the next comes a second later.
    ASSERT_TRUE(RunUntil([&] { return !Live(); }, 200));
    EXPECT_NEAR(world.frameCount() - liveFrom, 120, 1);
    ASSERT_TRUE(RunUntil([&] { return Live(); }, 200));
    EXPECT_NEAR(world.frameCount() - liveFrom, 180, 2);
    // The blast removes itself two seconds after it began.
    world.Frames(130);
    EXPECT_EQ(world.FindObjectOfType<BombExplosion>(), nullptr);
}

}  // namespace
}  // namespace zv::test
