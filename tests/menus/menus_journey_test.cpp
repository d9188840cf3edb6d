// One player's way through the game's own scenes: the loading scene, the menu, level 2 opened
// by its button and won with its solution, and back to the menu by the result panel.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GamePrefs.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Star.h"
#include "game/level/play/Win.h"
#include "game/menus/MainMenu.h"
#include "support/MenuTestKit.h"

using namespace zv;
using namespace zv::menutest;

namespace {

std::string SpriteOf(Transform* t) {
    Image* img = t ? t->gameObject()->GetComponent<Image>() : nullptr;
    return img && img->sprite ? img->sprite->path() : "";
}

TEST(MenuJourney, FromTheLoadingSceneThroughLevelTwoAndBackToTheMenu) {
    std::optional<LevelData> level = LevelFile::Load(LevelFile::PathFor(2));
    if (!level || level->solution.empty() || !World::HasScene("Level2"))
        GTEST_SKIP() << "level02.json with a solution is not in " << LevelFile::Folder();

    Engine engine;
    World& w = engine.world();
    GamePrefs::SetString("Level2Unlocked", "unlocked");  // level 1 was won before
    ASSERT_TRUE(OpenMenuFromLoading(engine));
    MainMenu* menu = w.FindObjectOfType<MainMenu>();
    ASSERT_TRUE(RunUntil(engine, 10, [&] { return !menu->openingScroll(); }));
    menu->dailyReward->SetActive(false);  // the player closes the daily table first

    TapObject(engine, w.FindByName("Level Button 2"));
    ASSERT_TRUE(menu->portrait->activeSelf());
    engine.Frames(30);
    TapObject(engine, menu->portrait->transform().Find("Panel/Play")->gameObject());
    ASSERT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Level2"; }));

    // The level shows itself, then hands over the controls.
    ASSERT_TRUE(RunUntil(engine, 30, [&] {
        Gameplay* g = w.FindObjectOfType<Gameplay>();
        return g && !g->starting;
    }));
    Gameplay* g = w.FindObjectOfType<Gameplay>();
    const float boardY = w.FindWithTag("scrollContainer")->transform().position().y;
    for (const LevelData::SolutionBumper& b : level->solution)
        g->SpawnBumper({b.x, b.boardRelative ? boardY + b.y : b.y, 0});
    g->CalculateScroll();
    ASSERT_TRUE(RunUntil(engine, 30, [&] {
        Win* win = w.FindObjectOfType<Win>();
        return win && win->fireworcksActive;
    }));

    // The result panel's star chain ends by showing its menu button.
    GameObject* menuButton = nullptr;
    ASSERT_TRUE(RunUntil(engine, 15, [&] {
        for (Star* s : w.FindObjectsOfType<Star>())
            if (s->menuButton && s->menuButton->activeInHierarchy())
                menuButton = s->menuButton.get();
        return menuButton != nullptr;
    }));
    engine.Frames(30);
    TapObject(engine, menuButton);
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return w.activeSceneName() == "Start"; }));
    engine.Frames(3);
    Shot(engine, "journey-back");

    const int stars = GamePrefs::GetInt("Level2Stars");
    EXPECT_EQ(stars, 3);  // the solution uses no more bumpers than three stars allow
    Transform* two =
        w.FindByName("Level Button 2") ? &w.FindByName("Level Button 2")->transform() : nullptr;
    ASSERT_NE(two, nullptr);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(SpriteOf(two->Find("Star " + std::to_string(s))),
                  s <= stars ? "Sprites/UI/starGold" : "Sprites/UI/starEmpty");
    EXPECT_EQ(GamePrefs::GetString("Level3Unlocked"), "unlocked");
    GameObject* three = w.FindByName("Level Button 3");
    ASSERT_NE(three, nullptr);
    // Level 3 can be played once the game has it; without its file it stays closed.
    EXPECT_EQ(three->GetComponent<Button>()->interactable(), World::HasScene("Level3"));
    GameObject* marker = w.FindWithTag("ballShadow");
    GameObject* under = World::HasScene("Level3") ? three : two->gameObject();
    EXPECT_NEAR(marker->transform().position().x, under->transform().position().x, 1e-3);
}

}  // namespace
