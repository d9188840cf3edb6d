#pragma once
// A real level scene built by the level scene's builder from level-file text, in a headless
// engine with a fixed seed: for the boosts, which need the drawer, the board and the controller
// wired as in the game. Presses go through the input router at the object's screen point.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/level/boosts/Boost.h"
#include "game/level/build/LevelFile.h"
#include "game/level/build/LevelScene.h"
#include "game/level/play/Gameplay.h"

namespace zv::test {

class BoostSceneFixture : public ::testing::Test {
  protected:
    static constexpr float kUnit = 96.f;

    /// Builds the level described by `json` with the three boost counts in the store; with
    /// `managers`, after the loading scene has made the run's managers, as in the game.
    void Load(const std::string& json, int glass, int bowling, int bombs, uint64_t seed = 11,
              bool managers = false) {
        Log::SetQuiet(true);
        engine.emplace(EngineOptions{.seed = seed});
        World& w = world();
        if (managers) {
            ASSERT_TRUE(w.LoadSceneNow("Loading"));
        }
        std::string error;
        std::optional<LevelData> d = LevelFile::Parse(json, "test level", &error);
        ASSERT_TRUE(d) << error;
        data = *d;
        World::RegisterScene("BoostTestLevel",
                             [this](World& in) { ASSERT_TRUE(LevelScene::Build(in, data)); });
        GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT, glass);
        GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT, bowling);
        GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, bombs);
        ASSERT_TRUE(w.LoadSceneNow("BoostTestLevel"));
        gameplay = w.FindObjectOfType<Gameplay>();
        boost = w.FindObjectOfType<Boost>();
        ASSERT_NE(gameplay, nullptr);
        ASSERT_NE(boost, nullptr);
        board = w.FindWithTag(Constants::SCROLL_CONTAINER_TAG);
        top = gameplay->top.get();
    }

    World& world() { return engine->world(); }
    GameObject* Named(const std::string& name) { return world().FindByName(name); }
    /// The first object of that name, shown or hidden.
    GameObject* AnyNamed(const std::string& name) {
        std::vector<Transform*> open(world().roots().begin(), world().roots().end());
        for (size_t i = 0; i < open.size(); ++i) {
            if (open[i]->gameObject()->name() == name && !open[i]->gameObject()->destroyed())
                return open[i]->gameObject();
            for (Transform* c : open[i]->children())
                open.push_back(c);
        }
        return nullptr;
    }
    int Count(const std::string& tag) {
        return static_cast<int>(world().FindGameObjectsWithTag(tag).size());
    }
    float BoardY() { return board->transform().position().y; }
    float TopY() { return top->transform().position().y; }

    /// A tap on an object's centre, as a finger would: down, a frame, up, a frame.
    void Tap(GameObject* obj) {
        ASSERT_NE(obj, nullptr);
        const Vec2 screen = Canvas::WorldToScreen(obj->transform().position().xy());
        engine->input().PointerDown(screen);
        world().Frame();
        engine->input().PointerUp(screen);
        world().Frame();
    }
    /// Opens the drawer with its button and waits for it to be fully out.
    void OpenDrawer() {
        Tap(Named("Boost Button"));
        world().Frames(30);
    }
    Button* ButtonOf(const std::string& name) {
        GameObject* o = Named(name);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    /// The count shown on a boost button (or on the open button for the total).
    std::string CountOn(const std::string& name) {
        GameObject* o = Named(name);
        if (!o) return "(hidden)";
        Transform* t = o->transform().Find("Count/Number");
        Text* text = t ? t->gameObject()->GetComponent<Text>() : nullptr;
        return text ? text->text : "(none)";
    }
    template <class Pred>
    bool RunUntil(Pred done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world().Frame();
        }
        return done();
    }

    std::optional<Engine> engine;
    LevelData data;
    Gameplay* gameplay = nullptr;
    Boost* boost = nullptr;
    GameObject* board = nullptr;
    GameObject* top = nullptr;
};

/// One screen: walls, the drop at x 0, a saw 4.5 below the drop, floor spikes, the cup left.
inline const char* kOneScreen = R"({
  "level": 9, "screens": 1, "bumperCount": 2, "bumpersForTreeStar": 1,
  "drop": {"x": 0}, "reentry": {"side": "none", "x": 0},
  "walls": [{"points": [[-5.55, 0.2], [-5.55, 20]]}, {"points": [[5.55, 0.2], [5.55, 20]]}],
  "cup": {"position": [-4.0, 2.6]},
  "spikes": [{"position": [-1.4, 0.4], "width": 2.8}, {"position": [1.4, 0.4], "width": 2.8},
             {"position": [4.2, 0.4], "width": 2.6}],
  "saws": [{"position": [0, 13], "radius": 0.6}]
})";

/// Two screens: the drop at x 0 on the upper one, a saw 5 below it, floor spikes on the lower.
inline const char* kTwoScreens = R"({
  "level": 9, "screens": 2, "bumperCount": 2, "bumpersForTreeStar": 1,
  "drop": {"x": 0}, "reentry": {"side": "none", "x": 0},
  "walls": [{"points": [[-5.55, 0.2], [-5.55, 40]]}, {"points": [[5.55, 0.2], [5.55, 40]]}],
  "cup": {"position": [-4.0, 2.6]},
  "spikes": [{"position": [-1.4, 0.4], "width": 2.8}, {"position": [1.4, 0.4], "width": 2.8},
             {"position": [4.2, 0.4], "width": 2.6}],
  "saws": [{"position": [0, 32.5], "radius": 0.6}]
})";

}  // namespace zv::test
