// The keyboard in a real level scene: Escape pauses and continues, closes the boost drawer and
// the lost panel; Enter and Space press Go, and only while Go could be pressed.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "game/level/boosts/BoostRect.h"
#include "game/level/play/Gameplay.h"
#include "support/MenuTestKit.h"

using namespace zv;
using namespace zv::menutest;

namespace {

class LevelKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!World::HasScene("Level2")) GTEST_SKIP() << "the game has no level 2";
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        ASSERT_TRUE(w.LoadSceneNow("Level2"));
        g = w.FindObjectOfType<Gameplay>();
        ASSERT_NE(g, nullptr);
    }
    void Press(Key key) {
        engine.input().KeyDown(key);
        engine.Frame();
    }
    bool Shown(const char* name) {
        GameObject* o = w.FindByName(name);
        return o && o->activeInHierarchy();
    }
    bool Paused() { return w.timeScale() == 0 && Shown("Continue"); }

    Engine engine;
    World& w = engine.world();
    Gameplay* g = nullptr;
};

TEST_F(LevelKeys, EscapePausesAndContinuesAndGoTakesEnterOnlyWhenItCouldBePressed) {
    ASSERT_TRUE(RunUntil(engine, 30, [&] { return !g->starting && Shown("Go Button"); }));

    Press(Key::Escape);
    EXPECT_TRUE(Paused());
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_FALSE(g->playing) << "the pause layer covers Go";
    Press(Key::Escape);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(w.timeScale(), 1);

    // The boost drawer: Escape closes it instead of pausing.
    TapObject(engine, w.FindByName("Boost Button"));
    BoostRect* drawer = w.FindObjectOfType<BoostRect>();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(RunUntil(engine, 2, [&] { return drawer->opened; }));
    EXPECT_FALSE(Shown("Go Button"));
    Press(Key::Escape);
    EXPECT_TRUE(drawer->closed);
    EXPECT_FALSE(Paused());
    // Until the drawer has slid in, its dim still lies over Go, and takes the press.
    Press(Key::Space);
    EXPECT_FALSE(g->playing);
    ASSERT_TRUE(RunUntil(engine, 2, [&] { return !Shown("Half Left") && Shown("Go Button"); }));

    Press(Key::Space);
    EXPECT_TRUE(g->playing);
    EXPECT_FALSE(Shown("Go Button"));
    Press(Key::Escape);
    EXPECT_TRUE(Paused()) << "a ball in play pauses too";
    Press(Key::Escape);
    EXPECT_FALSE(Paused());
}

TEST_F(LevelKeys, EscapeClosesTheLostPanelAsItsReplayButtonDoes) {
    ASSERT_TRUE(RunUntil(engine, 30, [&] { return !g->starting && Shown("Go Button"); }));
    Press(Key::Enter);  // no bumpers: this ball is lost
    ASSERT_TRUE(g->playing);
    ASSERT_TRUE(RunUntil(engine, 60, [&] { return Shown("Replay Button"); }));
    engine.Frames(30);

    Press(Key::Enter);  // the lost panel's Replay, not the hidden Go under it
    EXPECT_TRUE(RunUntil(engine, 3, [&] { return !Shown("Replay Button"); }));
    ASSERT_TRUE(RunUntil(engine, 30, [&] { return Shown("Go Button"); }));
    EXPECT_FALSE(g->playing);

    Press(Key::Space);
    ASSERT_TRUE(RunUntil(engine, 60, [&] { return Shown("Replay Button"); }));
    engine.Frames(30);
    Press(Key::Escape);
    EXPECT_FALSE(Paused()) << "the pause button lies under the panel";
    EXPECT_TRUE(RunUntil(engine, 3, [&] { return !Shown("Replay Button"); }));
}

}  // namespace
