// The keyboard through the game's own menu scenes: Escape closes what is open and leaves the
// shop, Enter plays the chosen level, and no key reaches a button that a press could not.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/base/GamePrefs.h"
#include "game/menus/BallMenu.h"
#include "game/menus/MainMenu.h"
#include "support/MenuTestKit.h"

using namespace zv;
using namespace zv::menutest;

namespace {

void Press(Engine& e, Key key) {
    e.input().KeyDown(key);
    e.Frame();
}

TEST(MenuKeys, EscapeClosesTheRewardTableAndTheLevelPanelAndEnterPlays) {
    if (!World::HasScene("Level2")) GTEST_SKIP() << "the game has no level 2";
    Engine engine;
    World& w = engine.world();
    GamePrefs::SetString("Level2Unlocked", "unlocked");
    ASSERT_TRUE(OpenMenuFromLoading(engine));
    MainMenu* menu = w.FindObjectOfType<MainMenu>();
    ASSERT_TRUE(RunUntil(engine, 10, [&] { return !menu->openingScroll(); }));

    // A first run opens on the reward table: it covers the level list, so Enter plays nothing.
    ASSERT_TRUE(menu->dailyReward->activeSelf());
    Press(engine, Key::Enter);
    EXPECT_FALSE(menu->portrait->activeSelf());
    Press(engine, Key::Escape);
    EXPECT_FALSE(menu->dailyReward->activeSelf());
    Press(engine, Key::Escape);  // nothing open: the menu stays as it is
    engine.Frames(5);
    EXPECT_EQ(w.activeSceneName(), "Start");

    TapObject(engine, w.FindByName("Level Button 2"));
    ASSERT_TRUE(menu->portrait->activeSelf());
    engine.Frames(30);
    Press(engine, Key::Escape);
    EXPECT_TRUE(RunUntil(engine, 1, [&] { return !menu->portrait->activeSelf(); }))
        << "the panel closes as its close button does, by its closing animation";

    TapObject(engine, w.FindByName("Level Button 2"));
    engine.Frames(30);
    Press(engine, Key::Enter);
    EXPECT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Level2"; }));
}

TEST(MenuKeys, EscapeShrinksTheChosenBallFirstThenLeavesTheShop) {
    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("Ball"));
    engine.Frames(60);
    BallMenu* shop = w.FindObjectOfType<BallMenu>();
    ASSERT_NE(shop, nullptr);

    TapObject(engine, w.FindByName("Ball 0"));  // the player's own ball: OK and X show
    ASSERT_TRUE(RunUntil(engine, 2, [&] { return shop->xButton->activeInHierarchy(); }));
    Press(engine, Key::Escape);
    EXPECT_TRUE(RunUntil(engine, 2, [&] { return !shop->xButton->activeInHierarchy(); }))
        << "Escape presses X, drawn over the back button's place in the order";
    engine.Frames(90);
    EXPECT_EQ(w.activeSceneName(), "Ball");

    Press(engine, Key::Escape);
    EXPECT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Start"; }));
}

}  // namespace
