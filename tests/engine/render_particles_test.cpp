/*
 * Runs particle systems in a small world and checks how many particles live, where they are and
 * how fast they go after a known number of frames, 60 of which make one second of game time.
 * MakeSystem builds a system whole before it wakes, and Quiet strips it down so that a test
 * switches on just what it is about. The shared random generator is seeded first, so spreads
 * repeat. The last test renders instead and reads pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystems.h"
#include "support/RenderFixture.h"

namespace zv {
namespace {

using Configure = std::function<void(ParticleSystem&)>;

// A system built the way scene builders make one: its fields are set before it wakes.
ParticleSystem* MakeSystem(World& world, const Configure& configure, Vec3 at = {}, float angle = 0,
                           float scale = 1) {
    // Waking waits for EndBatch, so configure runs before playOnAwake is acted on; otherwise the
    // system would wake with its default fields.
    world.BeginBatch();
    GameObject* o = world.CreateObject("Particles");
    o->transform().SetPosition(at);
    o->transform().SetLocalAngle(angle);
    o->transform().SetLocalScale({scale, scale, 1});
    auto* ps = o->AddComponent<ParticleSystem>();
    configure(*ps);
    world.EndBatch();
    return ps;
}

// Still particles from the object's origin that live long, from a system that emits only when
// asked.
void Quiet(ParticleSystem& ps) {
    // Lives of 100 s and no speed leave emission as the one cause of a changed count. Call it
    // first, since it overwrites these fields.
    ps.shape = ParticleSystem::Shape::Point;
    ps.playOnAwake = false;
    ps.rateOverTime = 0;
    ps.startLifetime = {100, 100};
    ps.startSpeed = {0, 0};
}

class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override { Random::Seed(1234); }
    World world;
};

TEST_F(ParticlesTest, EmittedParticlesDieAfterTheirLifetime) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.startLifetime = {1, 1};
    });
    // 59 frames end just short of the one second life and 61 just past it. Frame 60 goes
    // unchecked: summed float steps may fall either side.
    ps->Emit(7);
    EXPECT_EQ(ps->particleCount(), 7);
    EXPECT_FALSE(ps->isPlaying());
    world.Frames(59);
    EXPECT_EQ(ps->particleCount(), 7);
    world.Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, MaxParticlesCapsEveryWayOfEmitting) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.maxParticles = 5;
        p.rateOverTime = 600;
        p.playOnAwake = true;
    });
    // The 7 asked for meet the cap of 5. The rate then asks for 600 / 60 = 10 more a frame, but
    // with 100 s lives no place comes free.
    ps->Emit(7);
    EXPECT_EQ(ps->particleCount(), 5);
    world.Frames(10);
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticlesTest, RateEmitsOverGameTime) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.playOnAwake = true;
        p.rateOverTime = 30;
    });
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    world.Frames(60);
    // One second at 30 a second gives 30. The next 60 frames at half time scale are 0.5 s of game
    // time and add 15, hence 45 below.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    world.SetTimeScale(0.5f);
    world.Frames(60);
    EXPECT_NEAR(ps->particleCount(), 45, 1);
}

TEST_F(ParticlesTest, StopEndsEmissionWhileLiveParticlesLiveOut) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.playOnAwake = true;
        p.rateOverTime = 60;
        p.startLifetime = {1, 1};
    });
    world.Frames(30);
    int live = ps->particleCount();
    ASSERT_GT(live, 20);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    // The oldest particle was about 0.5 s old at Stop and is now taken to 0.75 s, short of its one
    // second. The later 46 frames make 61 since Stop, past the life of the youngest.
    world.Frames(15);
    EXPECT_EQ(ps->particleCount(), live);  // none made, none dead yet
    world.Frames(46);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());

    // Play starts a new run; Clear drops the live particles at once.
    ps->Play();
    world.Frames(10);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

struct BurstCase {
    float time;
    bool looping;
    int expectedBursts;  // in 2.75 seconds of one-second loops
};

void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << "at " << c.time << (c.looping ? " looping" : " once");
}

class ParticlesBurstTest : public ParticlesTest, public ::testing::WithParamInterface<BurstCase> {};

// The run is 165 frames, 2.75 s. A burst at 0.5 comes at 0.5, 1.5 and 2.5; one at 0.99 comes at
// 0.99 and 1.99, and its third, at 2.99, is past the end.
TEST_P(ParticlesBurstTest, ABurstFiresOncePerLoopAtItsTime) {
    const BurstCase& c = GetParam();
    auto* ps = MakeSystem(world, [&](ParticleSystem& p) {
        Quiet(p);
        p.playOnAwake = true;
        p.duration = 1;
        p.looping = c.looping;
        p.bursts = {{c.time, 4}};
    });
    std::vector<long> fired;  // frames at which the count grew
    int last = 0;
    for (int i = 0; i < 165; ++i) {
        world.Frame();
        // With 100 s lives the count cannot fall during the run, so a change is a burst, and it
        // must bring its full 4 within one frame.
        if (ps->particleCount() != last) {
            EXPECT_EQ(ps->particleCount() - last, 4) << "frame " << world.frameCount();
            fired.push_back(world.frameCount());
        }
        last = ps->particleCount();
    }
    ASSERT_EQ(static_cast<int>(fired.size()), c.expectedBursts);
    for (size_t k = 0; k < fired.size(); ++k)
        EXPECT_NEAR(fired[k] / 60.0, k + c.time, 1.5 / 60) << "burst " << k;
}

INSTANTIATE_TEST_SUITE_P(Bursts, ParticlesBurstTest,
                         ::testing::Values(BurstCase{0, true, 3}, BurstCase{0.5f, true, 3},
                                           BurstCase{0.99f, true, 2}, BurstCase{0.5f, false, 1}));

TEST_F(ParticlesTest, ARunThatDoesNotLoopFinishesWithItsLastParticle) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.playOnAwake = true;
        p.looping = false;
        p.duration = 0.5f;
        p.rateOverTime = 20;
        p.startLifetime = {0.5f, 0.5f};
    });
    // Half a second at 20 a second makes about 10. At 0.55 s emission has ended, yet the run
    // counts as playing while particles live, unlike after Stop. By 1.1 s the last one, made by
    // 0.5 s, has outlived its 0.5 s.
    world.Frames(33);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    int made = ps->particleCount();
    EXPECT_NEAR(made, 10, 1);
    world.Frames(33);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, NothingIsEmittedUntilPlayWithoutPlayOnAwake) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.rateOverTime = 60;
    });
    world.Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    world.Frames(30);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
}

TEST_F(ParticlesTest, TimeScaleZeroFreezesThemAndHiddenSystemsWait) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        p.rateOverTime = 20;
        p.startSpeed = {1, 3};
        p.gravityModifier = 1;
    });
    world.Frames(30);
    // Plain auto makes a copy, which stays as it was while the live list moves on.
    auto before = ps->particles();
    ASSERT_FALSE(before.empty());
    auto same = [&] {
        const auto& now = ps->particles();
        if (now.size() != before.size()) return false;
        for (size_t i = 0; i < now.size(); ++i)
            if (!(now[i].position == before[i].position) || now[i].age != before[i].age)
                return false;
        return true;
    };
    world.SetTimeScale(0);
    world.Frames(30);
    EXPECT_TRUE(same());
    world.SetTimeScale(1);
    // Time runs again by now, so the inactive object alone must hold the particles still, and a
    // single frame after showing it must move them.
    ps->gameObject()->SetActive(false);
    world.Frames(30);
    EXPECT_TRUE(same());
    ps->gameObject()->SetActive(true);
    world.Frame();
    EXPECT_FALSE(same());
}

// Seeding comes before the world is built, so random draws made while the system wakes are part of
// the repeated sequence.
std::vector<Vec2> SeededRun(uint64_t seed) {
    Random::Seed(seed);
    World world;
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        p.shape = ParticleSystem::Shape::Circle;
        p.radius = 2;
        p.startSpeed = {1, 4};
        p.startSize = {0.1f, 0.5f};
        p.rateOverTime = 40;
        p.bursts = {{0.1f, 10}};
    });
    world.Frames(60);
    std::vector<Vec2> out;
    for (const auto& p : ps->particles())
        out.push_back(p.position);
    return out;
}

TEST(ParticlesSeed, TheSameSeedRepeatsTheSameParticles) {
    auto a = SeededRun(7), b = SeededRun(7), c = SeededRun(8);
    ASSERT_GT(a.size(), 40u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticlesTest, AConeSpreadsAroundTheObjectsUpAxisAndScalesWithIt) {
    // Turned a quarter to the left, up points along -x; scaled twice, speeds and the base are.
    auto* ps = MakeSystem(
        world,
        [](ParticleSystem& p) {
            Quiet(p);
            p.shape = ParticleSystem::Shape::Cone;
            p.angle = 20;
            p.radius = 0.5f;
            p.startSpeed = {1, 2};
        },
        {3, 1, 0}, 90, 2);
    // Scale 2 turns speeds of 1 to 2 into 2 to 4 and the base radius of 0.5 into 1, but leaves the
    // 20 degrees alone. The lower bounds below show that 300 particles fill the range instead of
    // bunching at the axis.
    ps->Emit(300);
    float widest = 0, minSpeed = 1e9f, maxSpeed = 0, maxOffset = 0;
    for (const auto& p : ps->particles()) {
        float speed = p.velocity.Length();
        minSpeed = std::min(minSpeed, speed);
        maxSpeed = std::max(maxSpeed, speed);
        // The angle from -x, the turned up axis. The clamp matters because rounding can push the
        // ratio just past 1, where acos returns NaN.
        float off = std::acos(std::clamp(-p.velocity.x / speed, -1.f, 1.f)) * kRadToDeg;
        widest = std::max(widest, off);
        EXPECT_NEAR(p.position.x, 3, 1e-4f);  // the base lies across the up axis
        maxOffset = std::max(maxOffset, std::fabs(p.position.y - 1));
    }
    EXPECT_LE(widest, 20.01f);
    EXPECT_GT(widest, 15);
    EXPECT_GE(minSpeed, 2 - 1e-4f);
    EXPECT_LE(maxSpeed, 4 + 1e-4f);
    EXPECT_LE(maxOffset, 1 + 1e-4f);
    EXPECT_GT(maxOffset, 0.8f);
}

TEST_F(ParticlesTest, ACircleEmitsFromInsideItOutwardsAndAPointInEveryDirection) {
    auto* circle = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.shape = ParticleSystem::Shape::Circle;
        p.radius = 1.5f;
        p.startSpeed = {1, 1};
    });
    circle->Emit(200);
    for (const auto& p : circle->particles()) {
        EXPECT_LE(p.position.Length(), 1.5f + 1e-4f);
        // A positive dot product means moving away from the origin, the circle's centre; the slack
        // covers particles born almost on it.
        EXPECT_GT(p.position.Dot(p.velocity), -1e-5f);
    }
    auto* point = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.shape = ParticleSystem::Shape::Point;
        p.startSpeed = {1, 1};
    });
    point->Emit(200);
    int quadrants[4] = {};
    for (const auto& p : point->particles()) {
        EXPECT_EQ(p.position, Vec2(0, 0));
        // x > 0 adds 1 and y > 0 adds 2, so a velocity of (1, -1) counts in 1. An even spread puts
        // about 50 of the 200 in each quadrant.
        ++quadrants[(p.velocity.x > 0) + 2 * (p.velocity.y > 0)];
    }
    for (int q : quadrants)
        EXPECT_GT(q, 20);
}

TEST_F(ParticlesTest, GravityModifierScalesTheRunnersGravity) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.gravityModifier = 0.5f;
    });
    world.Service<ParticleSystems>()->gravity = {0, -10};
    ps->Emit(1);
    world.Frames(60);
    const auto& p = ps->particles().at(0);
    // Half of -10 is -5: after one second the speed is -5 and the fall 0.5 * 5 = 2.5. Stepping by
    // frames shifts the fall slightly, hence its wider margin.
    EXPECT_NEAR(p.velocity.y, -5, 1e-3f);
    EXPECT_NEAR(p.position.y, -2.5f, 0.05f);
    EXPECT_FLOAT_EQ(p.position.x, 0);
}

TEST_F(ParticlesTest, ColourAndSizeFollowTheirLifetimeCurves) {
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.startLifetime = {1, 1};
        p.startSize = {2, 2};
        p.startColor = {1, 1, 0, 1};
        p.colorOverLifetime = {true, Color::White(), {1, 0, 0, 0}};
        p.sizeOverLifetime = {true, 1, 0};
    });
    ps->Emit(1);
    const auto& p = ps->particles().at(0);
    EXPECT_EQ(ps->ColorOf(p), Color(1, 1, 0, 1));
    EXPECT_FLOAT_EQ(ps->SizeOf(p), 2);
    // Halfway from white to (1, 0, 0, 0) is (1, 0.5, 0.5, 0.5); times the yellow start colour that
    // gives (1, 0.5, 0, 0.5). The size factor of 0.5 halves 2 to 1.
    world.Frames(30);
    Color half = ps->ColorOf(ps->particles().at(0));
    EXPECT_NEAR(half.r, 1, 1e-3f);
    EXPECT_NEAR(half.g, 0.5f, 1e-3f);
    EXPECT_NEAR(half.b, 0, 1e-3f);
    EXPECT_NEAR(half.a, 0.5f, 1e-3f);
    EXPECT_NEAR(ps->SizeOf(ps->particles().at(0)), 1, 1e-3f);
}

TEST_F(ParticlesTest, TheRunnerComesWithTheFirstSystemAndGoesWithTheLast) {
    EXPECT_EQ(world.Service<ParticleSystems>(), nullptr);
    auto* a = MakeSystem(world, Quiet);
    auto* b = MakeSystem(world, Quiet);
    ASSERT_NE(world.Service<ParticleSystems>(), nullptr);
    EXPECT_EQ(world.Service<ParticleSystems>()->size(), 2u);
    // The frame after Destroy lets the removal take effect before the service is asked.
    world.Destroy(a->gameObject());
    world.Frame();
    EXPECT_EQ(world.Service<ParticleSystems>()->size(), 1u);
    world.Destroy(b->gameObject());
    world.Frame();
    EXPECT_EQ(world.Service<ParticleSystems>(), nullptr);
    // And a new system brings it back.
    auto* c = MakeSystem(world, [](ParticleSystem& p) {
        Quiet(p);
        p.playOnAwake = true;
        p.rateOverTime = 60;
    });
    world.Frames(10);
    EXPECT_GT(c->particleCount(), 0);
}

class ParticlesDrawTest : public test::RenderFixture {};

TEST_F(ParticlesDrawTest, ParticlesDrawAsTintedDotsWhereTheyAre) {
    auto* ps = MakeSystem(world,
                          [](ParticleSystem& p) {
                              Quiet(p);
                              p.startSize = {1, 1};
                              p.startColor = {0, 1, 0, 1};
                          },
                          {2, -3, 0});
    ps->Emit(1);
    // World (2, -3) is the reference point (540 + 192, 960 - 288). A size of 1 is 96 reference
    // units across, so the dot ends 48 from its centre: 40 is within its soft edge, 60 beyond it.
    Render();
    SDL_Color centre = At({540 + 2 * 96, 960 - 3 * 96});
    EXPECT_LT(centre.r, 30);
    EXPECT_GT(centre.g, 200);
    // A soft dot: fading out towards its edge, nothing beyond it.
    SDL_Color rim = At({540 + 2 * 96 + 40, 960 - 3 * 96});
    EXPECT_LT(rim.g, centre.g);
    EXPECT_TRUE(test::ColorNear(At({540 + 2 * 96 + 60, 960 - 3 * 96}), Color::Black()));
    EXPECT_TRUE(test::ColorNear(At({540, 960}), Color::Black()));
}

}  // namespace
}  // namespace zv
