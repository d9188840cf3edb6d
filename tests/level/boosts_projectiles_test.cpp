// The boost projectiles: twenty bombs thrown in random directions that repeat with the seed,
// and a bowling ball that a saw cannot break and the floor's spikes can.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/SoundBank.h"
#include "game/level/boosts/Bomb.h"
#include "game/level/boosts/BowlingBall.h"
#include "support/BoostSceneFixture.h"

namespace zv::test {
namespace {

// Follows the projectiles through the level's physics after their release. Throw loads a fresh
// scene with the given seed and spawns the bombs directly, without the drawer, so two runs can be
// compared bomb by bomb. The bowling ball tests go through the drawer and hold the ball in a Ref,
// which turns false when the ball is destroyed and so marks its end. Each Throw replaces the
// scene, so the bombs' own fields must be read before the next call.
class Projectiles : public BoostSceneFixture {
  protected:
    /// Bombs from the top marker; their positions a quarter second later.
    std::vector<Vec3> Throw(uint64_t seed) {
        Load(kOneScreen, 0, 0, 1, seed);
        world().Frame();  // the boosts read their counts before their first frame
        boost->SpawnBombs();
        world().Frames(15);
        std::vector<Vec3> out;
        // The order of this search matters, as the caller compares the two runs index by index.
        for (GameObject* b : world().FindGameObjectsWithTag(Constants::BOMB_TAG))
            out.push_back(b->transform().position());
        return out;
    }
};

TEST_F(Projectiles, BombsLeaveWithDifferentThrowsThatRepeatWithTheSeed) {
    const std::vector<Vec3> first = Throw(5);
    std::set<std::pair<float, float>> throws;
    for (Bomb* b : world().FindObjectsOfType<Bomb>()) {
        throws.insert({b->directionX, b->directionY});
        EXPECT_GE(b->directionX, -10);
        EXPECT_LE(b->directionX, 9);
        EXPECT_GE(b->directionY, -20);
        EXPECT_LE(b->directionY, 19);
        EXPECT_GE(b->torque, 10);
        EXPECT_LE(b->torque, 29);
        EXPECT_TRUE(b->spark) << "its fuse burns";
        Transform* fuse = b->transform().Find("Fuse");
        ASSERT_NE(fuse, nullptr);
        auto* voice = fuse->gameObject()->GetComponent<AudioSource>();
        EXPECT_TRUE(voice->isPlaying() && voice->loop()) << "and hisses";
        // Comparing the clips themselves is enough, because the bank hands out one shared clip per
        // name.
        EXPECT_EQ(voice->clip(), SoundBank::Get(Constants::BOMB_FUSE_PATH));
    }
    // Twenty bombs are thrown, so more than half must have a direction of their own.
    EXPECT_GT(throws.size(), 10u) << "the bombs spread out " << first.size() << " "
                                  << world().FindObjectsOfType<Bomb>().size();
    const std::vector<Vec3> again = Throw(5);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared without a tolerance: the same seed must repeat both the throws and the 15
        // frames of physics after them.
        EXPECT_EQ(first[i].x, again[i].x) << i;
        EXPECT_EQ(first[i].y, again[i].y) << i;
    }
}

TEST_F(Projectiles, TheBowlingBallSurvivesTheSawAndDiesOnTheFloorSpikes) {
    Load(kOneScreen, 0, 1, 0);
    OpenDrawer();
    Tap(Named("Bowling Ball"));
    Ref<GameObject> bowling = world().FindWithTag(Constants::BOWLING_BALL_TAG);
    ASSERT_TRUE(bowling);
    GameObject* saw = world().FindWithTag(Constants::SAW_TAG);
    const float sawY = saw->transform().position().y;
    bool touchedSaw = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Touching is judged by nearness, within 1.3 units of the saw's height and of x = 0,
            // and is noted each frame because the ball may pass quickly.
            if (bowling && std::fabs(bowling->transform().position().y - sawY) < 1.3f &&
                std::fabs(bowling->transform().position().x) < 1.3f)
                touchedSaw = true;
            // The wait ends 1.5 units below the saw, just outside that band, or at once if the
            // ball is destroyed, which the check on the Ref then reports.
            return !bowling || bowling->transform().position().y < sawY - 1.5f;
        },
        240));
    EXPECT_TRUE(touchedSaw);
    ASSERT_TRUE(bowling) << "a saw does not break the bowling ball";
    EXPECT_TRUE(saw->activeSelf());
    // Still false here, so the loss seen at the end comes from the spikes and not from the saw.
    EXPECT_FALSE(gameplay->lose);
    ASSERT_TRUE(RunUntil([&] { return !bowling; }, 400)) << "the floor's spikes end it";
    EXPECT_TRUE(gameplay->lose);
}

TEST_F(Projectiles, TheBowlingBallTakesTheBoardDownAScreenAndDiesOnlyOnTheLowestFloor) {
    Load(kTwoScreens, 0, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }));
    OpenDrawer();
    Tap(Named("Bowling Ball"));
    Ref<GameObject> bowling = world().FindWithTag(Constants::BOWLING_BALL_TAG);
    ASSERT_TRUE(bowling);
    auto* behaviour = bowling->GetComponent<BowlingBall>();
    // The flag is on while the board moves down and off when it has arrived, so the two waits must
    // come in this order.
    ASSERT_TRUE(RunUntil([&] { return behaviour->scrollScreen; }, 300)) << "it leaves the view";
    ASSERT_TRUE(RunUntil([&] { return !behaviour->scrollScreen; }, 300))
        << "it takes the board down a screen";
    EXPECT_TRUE(bowling);
    // Leaving the upper screen must not count as a loss; lose may turn true only after the lower
    // floor has ended the ball.
    EXPECT_FALSE(gameplay->lose);
    EXPECT_FLOAT_EQ(BoardY(), -10.f);
    world().Frames(2);
    EXPECT_NE(bowling->GetComponent<Rigidbody2D>(), nullptr) << "it falls on with a new body";
    ASSERT_TRUE(RunUntil([&] { return !bowling; }, 400));
    EXPECT_TRUE(gameplay->lose);
}

}  // namespace
}  // namespace zv::test
