// Gear gates: their rhythm, their one sound per movement, and arms that push a resting ball
// instead of turning through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "game/audio/AudioManager.h"
#include "game/level/build/LevelFile.h"
#include "game/level/hazards/Gear.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class GearTest : public LevelPlayFixture {
  protected:
    /// A level with one gear gate at board (0, 12): world (0, 2) with the board at -10.
    void BuildGear(float radius = 1.2f) {
        std::ostringstream gear;
        gear << R"("gears": [{"position": [0, 12], "radius": )" << radius << "}]";
        Build({.fields = gear.str()});
        gate = world.FindObjectOfType<Gear>();
        ASSERT_NE(gate, nullptr);
    }
    float LeftAngle() const { return gate->leftGear->transform().localAngle(); }

    AudioManager* AddRegistry() {
        world.BeginBatch();
        auto* audio = world.CreateObject("Audio")->AddComponent<AudioManager>();
        Sound s;
        s.name = "gear";
        s.clip = AudioClip::Create("gear", std::vector<float>(44100 * 10, 0.1f));
        audio->sounds.push_back(s);
        world.EndBatch();
        gearVoice = audio->sounds[0].source;
        return audio;
    }

    Gear* gate = nullptr;
    AudioSource* gearVoice = nullptr;
};

TEST_F(GearTest, OpensAfterFourSecondsTo108DegreesAndClosesAfterFourMore) {
    BuildGear();
    std::vector<float> left, right, left2, right2;
    for (int i = 0; i < 240 + 54 + 240 + 54 + 20; ++i) {
        world.Frame();
        left.push_back(LeftAngle());
        right.push_back(gate->rightGear->transform().localAngle());
        left2.push_back(gate->leftGear2->transform().localAngle());
        right2.push_back(gate->rightGear2->transform().localAngle());
    }
    auto firstFrame = [&](auto pred, size_t from = 0) {
        for (size_t i = from; i < left.size(); ++i)
            if (pred(left[i])) return static_cast<int>(i);
        return -1;
    };
    const int opens = firstFrame([](float a) { return a != 0; });
    // The pause is timed: just over 4 s of 1/60 s frames.
    EXPECT_GE(opens, 238);
    EXPECT_LE(opens, 241);
    const int open = firstFrame([](float a) { return a >= 108; });
    EXPECT_EQ(open - opens, 53);  // 54 steps of 2 degrees, the first in frame `opens`
    EXPECT_FLOAT_EQ(left[static_cast<size_t>(open) + 200], 108);
    const int closes = firstFrame([](float a) { return a < 108; }, static_cast<size_t>(open));
    EXPECT_NEAR(closes - open, 241, 3);
    const int shut = firstFrame([](float a) { return a <= 0; }, static_cast<size_t>(closes));
    EXPECT_EQ(shut - closes, 53);
    EXPECT_FLOAT_EQ(left.back(), 0);
    // The other three arms turn the other way, each from its own rest angle.
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_FLOAT_EQ(right[i], 180 - left[i]) << i;
        ASSERT_FLOAT_EQ(left2[i], -left[i]) << i;
        ASSERT_FLOAT_EQ(right2[i], 180 - left[i]) << i;
    }
}

TEST_F(GearTest, PlaysItsSoundOncePerMovementNotOncePerFrame) {
    BuildGear();
    AddRegistry();
    std::vector<int> starts;
    for (int i = 0; i < 2 * (240 + 54) + 30; ++i) {
        world.Frame();
        if (gearVoice->isPlaying()) {
            starts.push_back(i);
            gearVoice->Stop();  // so that the next Play shows as a new start
        }
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 240, 2);        // the opening's first frame
    EXPECT_NEAR(starts[1], 240 + 295, 3);  // the closing's, after the open pause
}

// Distance from p to the arm's bar: a rectangle from the hub `reach` along `degrees`, `halfBar`
// to each side.
float BarDistance(Vec2 p, Vec2 hub, float degrees, float reach, float halfBar) {
    const float a = degrees * 3.14159265f / 180;
    const Vec2 d = p - hub;
    const float along = d.x * std::cos(a) + d.y * std::sin(a);
    const float across = -d.x * std::sin(a) + d.y * std::cos(a);
    const float dx = std::max({0.f, -along, along - reach});
    const float dy = std::max(0.f, std::fabs(across) - halfBar);
    return std::hypot(dx, dy);
}

TEST_F(GearTest, AnOpeningArmLiftsABallRestingOnItInsteadOfPassingThrough) {
    BuildGear(1.2f);
    // A ball resting on the shut upper arms, just left of where they meet.
    GameObject* ball = world.CreateObject("Ball", &canvasObj->transform());
    ball->transform().SetPosition({-0.25f, 3.6f, 0});
    ball->AddComponent<CircleCollider2D>()->SetRadius(50);
    ball->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
        CollisionDetectionMode2D::Continuous);
    world.Frames(200);
    const float ballR = 50.f / kUnit;
    const float restY = ball->transform().position().y;
    ASSERT_NEAR(restY, 2.8f + 15 * 1.2f / kUnit + ballR, 0.05f) << "the ball rests on the arms";

    const float reach = 1.2f, halfBar = 15 * 1.2f / kUnit;
    float highest = restY, closest = 10;
    for (int i = 0; i < 150; ++i) {
        // The physics step drives the arm to the pose its transform had before this frame's
        // turn; the ball's position after the step is measured against that pose.
        const Transform& arm = gate->leftGear->transform();
        const float stepped = arm.angle();
        world.Frame();
        const Vec2 p = ball->transform().position().xy();
        highest = std::max(highest, p.y);
        closest = std::min(closest, BarDistance(p, arm.position().xy(), stepped, reach, halfBar));
    }
    EXPECT_GT(LeftAngle(), 100) << "the gate opened";
    EXPECT_GT(highest, restY + 0.3f) << "the arm lifted the ball";
    EXPECT_GT(closest, ballR - 0.04f) << "the arm never turned through the ball";
}

TEST_F(GearTest, HidingItsTwoSidesAsTheHintDoesClearsThePassage) {
    BuildGear(1.2f);
    Transform* hazards = board->transform().Find("Hazards");
    Transform* left = hazards->Find("Left Gear");
    Transform* right = hazards->Find("Right Gear");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(gate->leftGear->transform().IsChildOf(left));
    EXPECT_TRUE(gate->leftGear2->transform().IsChildOf(left));
    EXPECT_TRUE(gate->rightGear->transform().IsChildOf(right));
    EXPECT_TRUE(gate->rightGear2->transform().IsChildOf(right));

    left->gameObject()->SetActive(false);
    right->gameObject()->SetActive(false);
    GameObject* ball = world.CreateObject("Ball", &canvasObj->transform());
    ball->transform().SetPosition({-0.25f, 3.6f, 0});
    ball->AddComponent<CircleCollider2D>()->SetRadius(50);
    ball->AddComponent<Rigidbody2D>();
    world.Frames(60);
    EXPECT_LT(ball->transform().position().y, 0) << "the ball fell through where the gate was";
}

struct GearFileCase {
    const char* gear;
    const char* refusal;  ///< empty: read
};

TEST(GearFile, ReadsTheRhythmAndRefusesOneThatCannotTurn) {
    const GearFileCase cases[] = {
        {R"({"position": [0, 10]})", ""},
        {R"({"position": [0, 10], "spacing": 2.5, "pause": 1.5, "step": 3})", ""},
        {R"({"position": [0, 10], "step": 0})", "gears[0].step"},
        {R"({"position": [0, 10], "pause": -1})", "gears[0].pause"},
        {R"({"position": [0, 10], "radius": 0})", "gears[0].radius"},
        {R"({"position": [0, 10], "speed": 2})", "gears[0].speed"},
    };
    for (const GearFileCase& c : cases) {
        const std::string text = std::string(R"({"level": 4, "bumperCount": 1,
            "bumpersForTreeStar": 1, "cup": {"position": [0, 2.5]}, "gears": [)") +
                                 c.gear + "]}";
        std::string error;
        Log::SetQuiet(true);
        std::optional<LevelData> d = LevelFile::Parse(text, "gear.json", &error);
        if (*c.refusal) {
            EXPECT_FALSE(d) << c.gear;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(d) << error;
        ASSERT_EQ(d->gears.size(), 1u);
        const LevelData::Gear& g = d->gears[0];
        if (std::string(c.gear).find("spacing") == std::string::npos) {
            EXPECT_FLOAT_EQ(g.pause, 4);  // the rhythm's defaults
            EXPECT_FLOAT_EQ(g.step, 2);
            EXPECT_FLOAT_EQ(g.spacing, 1.6f);
        } else {
            EXPECT_FLOAT_EQ(g.pause, 1.5f);
            EXPECT_FLOAT_EQ(g.step, 3);
            EXPECT_FLOAT_EQ(g.spacing, 2.5f);
        }
    }
}

}  // namespace
}  // namespace zv::test
