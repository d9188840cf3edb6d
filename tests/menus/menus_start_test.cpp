// The level select through the real scenes: a fresh install, the stars of a button, locked and
// missing levels, the opening scroll and the return buttons, and the level panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/GamePrefs.h"
#include "game/level/build/LevelScene.h"
#include "game/level/replay/ReplayPlayer.h"
#include "game/level/replay/ReplayStore.h"
#include "game/menus/LevelButton.h"
#include "game/menus/MainMenu.h"
#include "game/menus/Portrait.h"
#include "game/menus/StartScene.h"
#include "support/MenuTestKit.h"

using namespace zv;
using namespace zv::menutest;

namespace {

// Fifty small levels of this test's own, so the menu has a full set whatever the shipped files
// are; level n allows 1 + n % 4 bumpers.
class FiftyLevels : public ::testing::Environment {
  public:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("zv-menu-levels-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (int n = 1; n <= 50; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.json", n);
            std::ofstream(dir_ / name)
                << R"({"level": )" << n << R"(, "screens": 1, "bumperCount": )" << 1 + n % 4
                << R"(, "bumpersForTreeStar": 1,
                "drop": {"x": 2.6}, "reentry": {"side": "none", "x": 2.6},
                "walls": [{"points": [[-5.55, 0.2], [-5.55, 20]]}, {"points": [[5.55, 0.2], [5.55, 20]]}],
                "cup": {"position": [-2.5, 2.6]},
                "spikes": [{"position": [2.6, 0.4], "width": 1.8}]})";
        }
        setenv("ZORVANE_LEVELS_DIR", dir_.c_str(), 1);
        LevelScene::RegisterAll();
    }
    void TearDown() override {
        unsetenv("ZORVANE_LEVELS_DIR");
        std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path dir_;
};
const auto* kLevels = ::testing::AddGlobalTestEnvironment(new FiftyLevels);

std::string SpriteOf(GameObject* o) {
    Image* img = o ? o->GetComponent<Image>() : nullptr;
    return img && img->sprite ? img->sprite->path() : "";
}

GameObject* LevelButtonOf(World& w, int n) {
    return w.FindByName("Level Button " + std::to_string(n));
}

bool Pressable(GameObject* button) {
    return button && button->GetComponent<Button>()->interactable();
}

MainMenu* Menu(World& w) {
    return w.FindObjectOfType<MainMenu>();
}

void Unlock(int upTo) {
    for (int n = 1; n <= upTo; ++n)
        GamePrefs::SetString("Level" + std::to_string(n) + "Unlocked", "unlocked");
}

class StartMenu : public ::testing::Test {
  protected:
    Engine engine;
    World& w = engine.world();

    // Opens the menu as a run does and lets the opening scroll finish.
    void Open() {
        ASSERT_TRUE(OpenMenuFromLoading(engine));
        ASSERT_TRUE(RunUntil(engine, 10, [&] { return Menu(w) && !Menu(w)->openingScroll(); }));
        engine.Frames(2);
        CloseDailyReward();
    }
    // A claim is ready on a fresh install, so the daily table covers the menu: the player
    // closes it.
    void CloseDailyReward() {
        if (GameObject* table = Menu(w)->dailyReward.get()) table->SetActive(false);
    }
    GameObject* Marker() { return w.FindWithTag("ballShadow"); }
};

TEST_F(StartMenu, AFreshInstallOpensWithOnlyLevelOnePlayableAndEveryStarBlack) {
    ASSERT_TRUE(OpenMenuFromLoading(engine));
    engine.Frames(30);
    Shot(engine, "menu-fresh");
    // The reward countdown is 0 before any claim, so the daily table opens by itself.
    ASSERT_NE(Menu(w)->dailyReward.get(), nullptr);
    EXPECT_TRUE(Menu(w)->dailyReward->activeSelf());
    EXPECT_EQ(GamePrefs::GetString("Level1Unlocked"), "unlocked");
    ASSERT_NE(LevelButtonOf(w, 99), nullptr);
    EXPECT_EQ(LevelButtonOf(w, 100), nullptr);
    for (int n = 1; n <= 99; ++n) {
        GameObject* b = LevelButtonOf(w, n);
        EXPECT_EQ(Pressable(b), n == 1) << "level " << n;
        EXPECT_EQ(SpriteOf(b), n == 1 ? "Sprites/Menu/levelOpen" : "Sprites/Menu/levelLocked");
        for (const char* s : {"Star 1", "Star 2", "Star 3"})
            EXPECT_EQ(SpriteOf(b->transform().Find(s)->gameObject()), "Sprites/UI/starEmpty");
    }
    EXPECT_EQ(
        LevelButtonOf(w, 7)->transform().Find("Number")->gameObject()->GetComponent<Text>()->text,
        "7");
    // The marker keeps its place under level 1: index 0 is never examined.
    Vec3 one = LevelButtonOf(w, 1)->transform().position();
    Vec3 m = Marker()->transform().position();
    EXPECT_NEAR(m.x, one.x, 1e-3);
    EXPECT_NEAR(m.y, one.y - 1.5f, 1e-3);
    EXPECT_FALSE(Menu(w)->portrait.get()->activeSelf());
}

TEST_F(StartMenu, StoredStarsPickTheButtonsStarImages) {
    struct Case {
        int stored;
        const char* expected[3];
    };
    const char* gold = "Sprites/UI/starGold";
    const char* black = "Sprites/UI/starEmpty";
    const Case cases[] = {{0, {black, black, black}},
                          {1, {gold, black, black}},
                          {2, {gold, gold, black}},
                          {3, {gold, gold, gold}},
                          // Out of range: the images stay as the scene made them.
                          {4, {black, black, black}},
                          {-1, {black, black, black}}};
    for (int i = 0; i < 6; ++i)
        GamePrefs::SetInt("Level" + std::to_string(i + 2) + "Stars", cases[i].stored);
    Unlock(8);
    Open();
    for (int i = 0; i < 6; ++i) {
        GameObject* b = LevelButtonOf(w, i + 2);
        EXPECT_EQ(b->GetComponent<LevelButton>()->stars(), cases[i].stored);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(SpriteOf(b->transform().Find("Star " + std::to_string(s + 1))->gameObject()),
                      cases[i].expected[s])
                << "stored " << cases[i].stored << ", star " << s + 1;
    }
}

TEST_F(StartMenu, ALockedLevelLoadsNothingAndPlaysNoTransition) {
    Unlock(3);
    Open();
    MainMenu* menu = Menu(w);
    // Its button cannot open the panel.
    TapObject(engine, LevelButtonOf(w, 5));
    EXPECT_FALSE(Menu(w)->portrait.get()->activeSelf());
    // Asked directly, the menu checks the stored state again.
    menu->levelNumber = 5;
    menu->LoadScene();
    engine.Frame();
    EXPECT_FALSE(menu->loadingAnim->IsTriggerSet("end"));
    EXPECT_NE(menu->loadingAnim->currentState(), "end");
    engine.Frames(150);
    EXPECT_EQ(w.activeSceneName(), "Start");
}

TEST_F(StartMenu, TheUnlockWrittenByTheLastLevelNeverOpensALevelThisBuildLacks) {
    // Winning level 50 stores level 51 as unlocked; there is no level 51 yet.
    Unlock(51);
    GamePrefs::SetInt("Level50Stars", 3);
    Log::Capture log;
    Open();
    EXPECT_TRUE(Pressable(LevelButtonOf(w, 50)));
    EXPECT_FALSE(Pressable(LevelButtonOf(w, 51)));
    EXPECT_EQ(SpriteOf(LevelButtonOf(w, 51)), "Sprites/Menu/levelLocked");
    // The marker rests under the last level that can be played.
    Vec3 fifty = LevelButtonOf(w, 50)->transform().position();
    Vec3 m = Marker()->transform().position();
    EXPECT_NEAR(m.x, fifty.x, 1e-3);
    EXPECT_NEAR(m.y, fifty.y - 1.5f, 1e-3);
    MainMenu* menu = Menu(w);
    menu->levelNumber = 51;
    menu->LoadScene();
    engine.Frames(150);
    EXPECT_EQ(w.activeSceneName(), "Start");
    EXPECT_FALSE(log.Contains("Level51"));
}

TEST_F(StartMenu, TheOpeningScrollBringsTheMarkerDownAndTheReturnButtonsBringItBack) {
    Unlock(30);
    ASSERT_TRUE(OpenMenuFromLoading(engine));
    MainMenu* menu = Menu(w);
    // Level 30's marker starts far above the screen; the list scrolls down to it.
    EXPECT_TRUE(menu->openingScroll());
    ASSERT_TRUE(RunUntil(engine, 10, [&] { return !menu->openingScroll(); }));
    CloseDailyReward();
    float y = Marker()->transform().position().y;
    EXPECT_LE(y, -1);
    EXPECT_GT(y, -1 - 10.5f);                           // stopped within one opening step
    EXPECT_NEAR(y, StartScene::kMarkerLanding, 0.05f);  // where the list was laid out to stop
    EXPECT_FALSE(menu->scrollingDown());
    GameObject* up = menu->scrollUpButton.get();
    GameObject* down = menu->scrollDownButton.get();
    EXPECT_FALSE(up->activeSelf());
    EXPECT_FALSE(down->activeSelf());

    // The player scrolls the list far down: the marker is above the screen.
    Transform& list = menu->scrollContainer->transform();
    list.SetPosition(list.position() + Vec3{0, 20, 0});
    engine.Frame();
    ASSERT_TRUE(down->activeSelf());
    EXPECT_FALSE(up->activeSelf());
    TapObject(engine, down);
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return !menu->scrollingDown(); }));
    y = Marker()->transform().position().y;
    EXPECT_LE(y, 2);
    EXPECT_GT(y, 2 - 3.1f);
    engine.Frame();
    EXPECT_FALSE(down->activeSelf());

    // And far up: the marker is below the screen.
    list.SetPosition(list.position() + Vec3{0, -20, 0});
    engine.Frame();
    ASSERT_TRUE(up->activeSelf());
    TapObject(engine, up);
    ASSERT_TRUE(RunUntil(engine, 5, [&] { return !menu->scrollingUp(); }));
    y = Marker()->transform().position().y;
    EXPECT_GE(y, -2);
    EXPECT_LT(y, -2 + 3.1f);
}

TEST_F(StartMenu, TheMarkerAlreadyLowEndsTheOpeningScrollInTheFirstFrame) {
    Unlock(2);
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("Start"));
    engine.Frame();
    MainMenu* menu = Menu(w);
    EXPECT_FALSE(menu->openingScroll());
    EXPECT_FALSE(menu->scrollingDown());
    EXPECT_FALSE(menu->scrollUpButton->activeSelf());
}

TEST_F(StartMenu, TheLevelPanelShowsTheBestTimeAndTheLevelsBumpersAndPlaysIt) {
    Unlock(3);
    GamePrefs::SetInt("Level3Time", 10507);
    Open();
    TapObject(engine, LevelButtonOf(w, 3));
    GameObject* portrait = Menu(w)->portrait.get();
    ASSERT_TRUE(portrait->activeSelf());
    engine.Frames(30);
    Shot(engine, "menu-panel");
    MainMenu* menu = Menu(w);
    EXPECT_EQ(menu->levelNumber, 3);
    EXPECT_EQ(menu->bumperText->text, "4");  // 1 + 3 % 4, from level03.json
    Portrait* p = portrait->GetComponent<Portrait>();
    EXPECT_EQ(p->levelText->text, "Level 3");
    EXPECT_EQ(p->timeText->text, "1:05:07");
    // The sign-in prompt shows for a player who never signed in.
    EXPECT_TRUE(p->facebookText->activeSelf());
    EXPECT_TRUE(p->facebookButton->activeSelf());
    // The hint hides itself when pressed.
    TapObject(engine, p->facebookText.get());
    EXPECT_FALSE(p->facebookText->activeSelf());
    EXPECT_TRUE(portrait->activeSelf());

    // Another level without a time reads 0.
    TapObject(engine, portrait->transform().Find("Panel/Close")->gameObject());
    engine.Frames(30);
    EXPECT_FALSE(portrait->activeSelf());
    TapObject(engine, LevelButtonOf(w, 2));
    engine.Frames(30);
    EXPECT_EQ(p->timeText->text, "0:00:00");
    EXPECT_EQ(menu->bumperText->text, "3");

    TapObject(engine, portrait->transform().Find("Panel/Play")->gameObject());
    EXPECT_TRUE(menu->loadingAnim->currentState() == "end" ||
                menu->loadingAnim->IsTriggerSet("end"));
    engine.Frames(80);
    EXPECT_EQ(w.activeSceneName(), "Start");  // the transition takes 1.5 s
    engine.Frames(20);
    EXPECT_EQ(w.activeSceneName(), "Level2");
}

TEST_F(StartMenu, TheShopButtonOpensTheBallShop) {
    Open();
    TapObject(engine, w.FindByName("Ball Shop Button"));
    ASSERT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Ball"; }));
}

TEST_F(StartMenu, TheLevelPanelOffersTheLevelsBestRunToWatchAndTheReplayLeavesForTheMenu) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("zv-menu-best-" + std::to_string(getpid()));
    ReplayStore::SetFolder(folder.string());
    ReplayRecord best;
    best.version = "1.0.0";
    best.level = 2;
    best.levelFile = ReplayRecord::LevelFileDigest(2);
    ReplayRecord::Action go;
    go.frame = 30;
    best.actions.push_back(go);
    best.outcome = {
        .won = true, .frame = 200, .time = 321, .stars = 3, .bodies = std::string(16, '0')};
    ASSERT_TRUE(best.Save(ReplayStore::BestPath(2)));
    Unlock(3);
    Open();

    GameObject* portrait = Menu(w)->portrait.get();
    TapObject(engine, LevelButtonOf(w, 3));
    engine.Frames(30);
    GameObject* watch = portrait->transform().Find("Panel/Watch Best Run")->gameObject();
    EXPECT_FALSE(watch->activeInHierarchy()) << "level 3 has no best run";
    TapObject(engine, portrait->transform().Find("Panel/Close")->gameObject());
    engine.Frames(30);
    TapObject(engine, LevelButtonOf(w, 2));
    engine.Frames(30);
    ASSERT_TRUE(watch->activeInHierarchy()) << "level 2's best run is offered";
    Shot(engine, "menu-best-run");

    TapObject(engine, watch);
    ASSERT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Level2"; }));
    engine.Frame();
    ReplayPlayer* player = w.FindObjectOfType<ReplayPlayer>();
    ASSERT_NE(player, nullptr) << "the level plays the best run";
    EXPECT_EQ(player->record.outcome.time, 321);
    GameObject* leave = w.FindByName("Replay Leave");
    ASSERT_NE(leave, nullptr);
    TapObject(engine, leave);
    EXPECT_TRUE(RunUntil(engine, 3, [&] { return w.activeSceneName() == "Start"; }));
    ReplayStore::SetFolder("");
    fs::remove_all(folder);
}

}  // namespace

namespace {

// With music and effects both off, the two switches still say which is which: each one's
// cross marks a corner and leaves its icon in view.
TEST_F(StartMenu, WithMusicAndEffectsOffEachSwitchStillShowsItsIcon) {
    GamePrefs::SetInt("music", 0);
    GamePrefs::SetInt("sound", 0);
    Open();
    TapObject(engine, w.FindByName("Speaker"));
    engine.Frames(2);
    Shot(engine, "menu-sound-off");
    auto rect = [](GameObject* o) {
        std::array<Vec2, 4> c = o->GetComponent<RectTransform>()->WorldCorners();
        Vec2 lo = c[0], hi = c[0];
        for (Vec2 p : c) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    };
    for (const char* name : {"Music", "Sound"}) {
        SCOPED_TRACE(name);
        GameObject* button = w.FindByName(name);
        GameObject* cross = w.FindByName(std::string(name) + " X");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(cross, nullptr) << "switched off, it shows its cross";
        const Rect b = rect(button), x = rect(cross);
        EXPECT_FALSE(x.Contains(b.center())) << "the cross hides the icon";
        const float w = std::min(b.max().x, x.max().x) - std::max(b.x, x.x);
        const float h = std::min(b.max().y, x.max().y) - std::max(b.y, x.y);
        EXPECT_LE(w * h, 0.3f * b.width * b.height) << "the cross covers most of the icon";
    }
}

}  // namespace
