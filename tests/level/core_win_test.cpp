// The goal cup in a level scene: what a win writes, one win per attempt, the fireworks'
// hand-over to the win picture, and spikes masked over the cup.
#include <gtest/gtest.h>

#include "engine/physics/Collision2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/Drawable.h"
#include "game/level/effects/Fireworcks.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

/// Counts the contacts its object begins with the goal.
class GoalContacts : public Behaviour {
  public:
    int count = 0;
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (c.gameObject && c.gameObject->CompareTag(Constants::WIN_TAG)) ++count;
    }
};

class WinTest : public LevelPlayFixture {
  protected:
    /// A dynamic disc tagged `tag` dropped from a world point (a stand-in bomb or bowling ball).
    GameObject* DropObject(const std::string& tag, Vec2 at) {
        GameObject* o = world.CreateObject(tag, &canvasObj->transform());
        o->SetTag(tag);
        o->transform().SetPosition(at);
        o->AddComponent<CircleCollider2D>()->SetRadius(30);
        o->AddComponent<Rigidbody2D>();
        return o;
    }
    void DropBallAndWaitForTheWin() {
        gameplay->CalculateScroll();
        ASSERT_TRUE(RunUntil([&] { return win->fireworcksActive; }));
    }
};

struct UnlockCase {
    int level;
    bool nextAlreadyUnlocked;
    const char* nextKey;
    int expectedTotal;
};

class UnlockTest : public WinTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, AWinUnlocksTheNextLevelOnce) {
    const UnlockCase c = GetParam();
    if (c.nextAlreadyUnlocked) {
        prefs.SetString(c.nextKey, Constants::UNLOCKED);
        prefs.SetInt(Constants::TOTAL_UNLOCKED_LEVELS, 20);
    }
    Build({.level = c.level});
    world.Frame();
    DropBallAndWaitForTheWin();
    EXPECT_EQ(prefs.GetString(c.nextKey), Constants::UNLOCKED);
    EXPECT_EQ(prefs.GetInt(Constants::TOTAL_UNLOCKED_LEVELS), c.expectedTotal);
    // The clock stopped at the contact and its time is the level's first best time.
    EXPECT_FALSE(timer->timing);
    EXPECT_GT(timer->currentTime, 0);
    EXPECT_EQ(prefs.GetInt("Level" + std::to_string(c.level) + "Time"), timer->currentTime);
    EXPECT_FALSE(boostButton->activeSelf());
    EXPECT_FALSE(fastReplay->activeSelf());
    EXPECT_EQ(Count(Constants::FIREWORCKS_TAG), 1);
    EXPECT_FALSE(gameplay->playing);
    EXPECT_TRUE(lockBall->GetComponent<EdgeCollider2D>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Levels, UnlockTest,
                         ::testing::Values(UnlockCase{7, false, "Level8Unlocked", 8},
                                           UnlockCase{7, true, "Level8Unlocked", 20},
                                           UnlockCase{50, false, "Level51Unlocked", 51}));

TEST_F(WinTest, ASecondContactAfterTheWinChangesNothing) {
    Build({.level = 3});
    world.Frame();
    DropBallAndWaitForTheWin();
    prefs.SetInt(Constants::TOTAL_UNLOCKED_LEVELS, 99);
    prefs.SetString("Level4Unlocked", "");  // so that a second unlock would show
    const int time = timer->currentTime;

    // The ball is knocked up inside the closed cup and lands on its floor again.
    GameObject* ball = Ball();
    ASSERT_NE(ball, nullptr);
    auto* contacts = ball->AddComponent<GoalContacts>();
    world.Frame();
    ball->GetComponent<Rigidbody2D>()->SetVelocity({0, 3});
    world.Frames(90);
    ASSERT_GE(contacts->count, 1);
    EXPECT_EQ(Count(Constants::FIREWORCKS_TAG), 1);
    EXPECT_EQ(prefs.GetInt(Constants::TOTAL_UNLOCKED_LEVELS), 99);
    EXPECT_EQ(prefs.GetString("Level4Unlocked"), "");
    EXPECT_EQ(timer->currentTime, time);
}

TEST_F(WinTest, TheWinPictureComesTwoSecondsAfterTheContactAndTheBallGoes) {
    Build();
    world.Frame();
    DropBallAndWaitForTheWin();
    const Vec3 first = gameplay->winBallPosition;
    EXPECT_NE(first, Vec3{});
    GameObject* ball = Ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetComponent<CircleCollider2D>()->sharedMaterial(), nullptr);

    int frames = FramesUntil([&] { return winBall->activeSelf(); });
    EXPECT_EQ(frames, 120);
    EXPECT_EQ(Ball(), nullptr);  // removed at the end of that same frame
    // Where the ball last touched the goal: it bounced once on the cup's floor and settled there.
    const Vec3 touched = gameplay->winBallPosition;
    EXPECT_NEAR(touched.x, first.x, 0.1);
    EXPECT_NEAR(touched.y, first.y, 0.2);
    EXPECT_NEAR(winBall->transform().position().x, touched.x, 1e-4);
    EXPECT_NEAR(winBall->transform().position().y, touched.y, 1e-4);

    // It flies to the middle while growing to four times its size, then brings up the panel.
    ASSERT_TRUE(RunUntil([&] { return darkBackground->activeSelf(); }, 120));
    EXPECT_GE(winBall->transform().localScale().x, 4.f);
    EXPECT_TRUE(portrait->activeSelf());
}

TEST_F(WinTest, ABombInTheCupWinsLikeTheBallAndTheFireworksStillHandOver) {
    Build({.level = 9});
    world.Frame();
    DropObject(Constants::BOMB_TAG, {0, -5});
    ASSERT_TRUE(RunUntil([&] { return win->fireworcksActive; }));
    EXPECT_EQ(prefs.GetString("Level10Unlocked"), Constants::UNLOCKED);
    ASSERT_TRUE(RunUntil([&] { return winBall->activeSelf(); }, 130));
    EXPECT_EQ(winBall->transform().position(), Vec3{});  // no ball ever touched the goal
}

TEST_F(WinTest, TheFireworksWhistleFromOneSecondAndBangFromTwo) {
    Build();
    world.Frame();
    DropBallAndWaitForTheWin();
    auto* show = world.FindWithTag(Constants::FIREWORCKS_TAG)->GetComponent<Fireworcks>();
    ASSERT_EQ(show->wistles.size(), 4u);
    ASSERT_EQ(show->explosions.size(), 4u);
    struct Mark {
        float seconds;
        int whistles, bangs;
    };
    // Sampled between the beats, in seconds since the contact.
    const double contact = world.time();
    for (Mark m : {Mark{0.5f, 0, 0}, Mark{1.5f, 1, 0}, Mark{2.5f, 2, 1}, Mark{4.5f, 4, 3},
                   Mark{6.5f, 4, 4}}) {
        while (world.time() < contact + m.seconds)
            world.Frame();
        EXPECT_EQ(show->wistleCount, m.whistles) << "at " << m.seconds << " s";
        EXPECT_EQ(show->explosionCount, m.bangs) << "at " << m.seconds << " s";
    }
    EXPECT_FALSE(show->wistleTiming);
    EXPECT_FALSE(show->explosionTiming);
}

TEST_F(WinTest, ASpikeOverTheCupIsMaskedAndTheBallFallsThroughIt) {
    // Two spike strips at the height of the cup's bowl, one across it, one beside it.
    Build({.fields = R"("spikes": [{"position": [0, 2.8]}, {"position": [3.5, 2.8]}])"});
    GameObject* over = Named("Spikes 1");
    GameObject* beside = Named("Spikes 2");
    ASSERT_TRUE(over && beside);
    world.Frame();
    EXPECT_FALSE(over->GetComponent<EdgeCollider2D>()->enabled());
    EXPECT_FALSE(beside->GetComponent<EdgeCollider2D>()->enabled());  // harmless until the drop
    EXPECT_FALSE(over->GetComponent<Graphic>()->enabled());
    EXPECT_TRUE(beside->GetComponent<Graphic>()->enabled());

    gameplay->CalculateScroll();
    world.Frames(3);
    EXPECT_FALSE(over->GetComponent<EdgeCollider2D>()->enabled());
    EXPECT_TRUE(beside->GetComponent<EdgeCollider2D>()->enabled());

    ASSERT_TRUE(RunUntil([&] { return win->fireworcksActive || Count(Constants::EXPLOSION_TAG); }));
    EXPECT_TRUE(win->fireworcksActive);
    EXPECT_EQ(Count(Constants::EXPLOSION_TAG), 0);
    // At the goal every spike goes harmless again.
    EXPECT_FALSE(beside->GetComponent<EdgeCollider2D>()->enabled());

    // A cup that moves away unmasks the spike.
    win->initialPositionX = -3;
    world.Frames(2);
    EXPECT_TRUE(over->GetComponent<Graphic>()->enabled());
}

}  // namespace
}  // namespace zv::test
