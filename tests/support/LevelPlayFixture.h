#pragma once
// Level play on the game's own level scene: the test writes a small level file (or takes a
// shipped one), and the level scene's builder makes the scene from it in a headless engine,
// exactly as it makes a "Level<n>" scene: the same file reader, the same builder, the game's
// materials, cup and wiring. The fixture then finds the parts the tests drive, through what the
// builder wired. Positions are world units; a level file's positions are board positions (the
// board's origin stands at world height -10 while its lowest screen is in view).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/level/build/LevelFile.h"
#include "game/level/build/LevelScene.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"

namespace zv::test {

/// A level file from a few numbers. Without more fields it is an empty one-screen board: the
/// ball drops at x 0 from world height 7.5 straight into the cup at world (0, -7.5).
struct LevelSpec {
    int level = 7;
    int screens = 1;
    int allowance = 3;
    int bumpersForTreeStar = 2;
    float dropX = 0;
    /// The re-entry choice: "none", "left" or "right".
    std::string reentry = "none";
    float reentryX = 0;
    /// The cup's board position.
    Vec2 cup{0, 2.5f};
    /// More of the cup's fields, as JSON: `"lids": true, "lidOpen": 0.5`.
    std::string cupFields;
    /// More of the level's fields, as JSON: `"saws": [{"position": [0, 11]}]`.
    std::string fields;

    std::string Json() const {
        std::ostringstream j;
        j.precision(9);
        j << R"({"level": )" << level << R"(, "screens": )" << screens << R"(, "bumperCount": )"
          << allowance << R"(, "bumpersForTreeStar": )" << bumpersForTreeStar
          << R"(, "drop": {"x": )" << dropX << R"(}, "reentry": {"side": ")" << reentry
          << R"(", "x": )" << reentryX << R"(}, "cup": {"position": [)" << cup.x << ", " << cup.y
          << "]";
        if (!cupFields.empty()) j << ", " << cupFields;
        j << "}";
        if (!fields.empty()) j << ", " << fields;
        j << "}";
        return j.str();
    }
};

class LevelPlayFixture : public ::testing::Test {
  protected:
    static constexpr float kUnit = LevelScene::kUnit;  // canvas units per world unit
    /// The scene the written level file is registered as.
    static constexpr const char* kScene = "Level Play Test";

    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    /// Writes the level file and loads the scene built from it.
    void Build(const LevelSpec& s = {}) {
        namespace fs = std::filesystem;
        const std::string json = s.Json();
        if (folder_.empty()) {
            static int made = 0;
            folder_ = fs::temp_directory_path() /
                      ("zv-levelplay-" + std::to_string(getpid()) + "-" + std::to_string(++made));
            fs::create_directories(folder_);
        }
        std::string error;
        if (!LevelFile::Parse(json, "the test's level file", &error))
            throw std::runtime_error(error);
        const fs::path file = folder_ / "level.json";
        std::ofstream(file) << json;
        LevelScene::Register(kScene, file.string());
        if (!world.LoadSceneNow(kScene)) throw std::runtime_error("the level scene did not load");
        Find();
    }
    /// Loads the shipped level `n`, the scene the game itself opens.
    void BuildShipped(int n) {
        if (!world.LoadSceneNow("Level" + std::to_string(n)))
            throw std::runtime_error("there is no level " + std::to_string(n));
        Find();
    }

    /// Leaves the board at world height `boardY` as a finished scroll of the player's would:
    /// after the opening preview, with every part of the level in its place on the board.
    void ScrollTo(float boardY) {
        world.Frame();
        ASSERT_TRUE(RunUntil([&] { return !gameplay->starting; }, 300));
        Vec3 p = board->transform().position();
        p.y = boardY;
        board->transform().SetPosition(p);
    }

    GameObject* Ball() const { return world.FindWithTag(Constants::BALL_TAG); }
    GameObject* Named(const std::string& name) const { return world.FindByName(name); }
    int Count(const std::string& tag) const {
        return static_cast<int>(world.FindGameObjectsWithTag(tag).size());
    }

    /// Runs frames until `done` holds; false if it does not within `limit` frames.
    template <class Pred>
    bool RunUntil(Pred done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }
    /// Frames run until `done` first holds (-1 if it never does within `limit`).
    template <class Pred>
    int FramesUntil(Pred done, int limit = 1200) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            world.Frame();
        }
        return -1;
    }

    /// A world point as a screen point of the 1080 x 1920 reference screen.
    static Vec2 Screen(Vec2 w) { return {540 + w.x * kUnit, 960 + w.y * kUnit}; }
    void Press(Vec2 w) { input.PointerDown(Screen(w)); }
    void Move(Vec2 w) { input.PointerMove(Screen(w)); }
    void Release(Vec2 w) { input.PointerUp(Screen(w)); }
    /// A tap on an object's centre, as a finger would: down, a frame, up, a frame.
    void Tap(GameObject* obj) {
        ASSERT_NE(obj, nullptr);
        const Vec2 at = obj->transform().position().xy();
        Press(at);
        world.Frame();
        Release(at);
        world.Frame();
    }

    Engine engine{EngineOptions{.seed = 11}};
    World& world = engine.world();
    Prefs& prefs = engine.prefs();
    InputRouter& input = engine.input();

    // What the builder made, found through its wiring.
    GameObject *camObj = nullptr, *canvasObj = nullptr, *scrollObj = nullptr, *board = nullptr,
               *top = nullptr, *reentry = nullptr, *lockBall = nullptr, *cup = nullptr,
               *glass = nullptr, *starsObj = nullptr;
    GameObject *goButton = nullptr, *bumperButton = nullptr, *boostButton = nullptr,
               *fastReplay = nullptr;
    GameObject *darkBackground = nullptr, *portrait = nullptr, *replayButton = nullptr,
               *menuButton = nullptr, *watchVideo = nullptr, *winBall = nullptr;
    Canvas* canvas = nullptr;
    ScrollRect* scrollRect = nullptr;
    Text* counter = nullptr;
    Gameplay* gameplay = nullptr;
    WinStars* winStars = nullptr;
    Timer* timer = nullptr;
    Win* win = nullptr;
    Level* hints = nullptr;

  private:
    /// A part the builder must have made; without it the test cannot go on.
    template <class T>
    static T* Need(T* part, const char* what) {
        if (!part) throw std::runtime_error(std::string("the level scene has no ") + what);
        return part;
    }
    template <class T>
    static T* Need(const Ref<T>& part, const char* what) {
        return Need(part.get(), what);
    }

    void Find() {
        camObj = Need(world.FindWithTag(Constants::MAIN_CAMERA_TAG), "camera");
        gameplay = Need(camObj->GetComponent<Gameplay>(), "level controller on its camera");
        canvas = Need(gameplay->canvas, "canvas");
        canvasObj = canvas->gameObject();
        scrollObj = Need(gameplay->scroll, "scroll view");
        scrollRect = Need(scrollObj->GetComponent<ScrollRect>(), "scroll rect");
        board = Need(gameplay->scrollContainer, "board");
        top = Need(gameplay->top, "top marker");
        reentry = Need(world.FindWithTag(Constants::GEAR_CONTAINER_TAG), "re-entry marker");
        lockBall = Need(gameplay->lockBall, "cup lock");
        goButton = Need(gameplay->goButton, "Go button");
        bumperButton = Need(gameplay->bumperButton, "bumper button");
        boostButton = Need(gameplay->boostButton, "boost button");
        fastReplay = Need(gameplay->fastReplay, "fast replay button");
        counter = Need(gameplay->text, "bumper counter");
        darkBackground = Need(gameplay->darkBackground, "dark background");
        portrait = Need(gameplay->portrait, "portrait");
        replayButton = Need(gameplay->replayButton, "replay button");
        menuButton = Need(gameplay->menuButton, "menu button");
        watchVideo = Need(gameplay->watchVideo, "watch-video button");
        winBall = Need(gameplay->winBall, "win picture");
        starsObj = Need(gameplay->winStars, "result stars");
        winStars = Need(starsObj->GetComponent<WinStars>(), "star rating");
        cup = Need(gameplay->win, "cup");
        win = Need(cup->GetComponent<Win>(), "goal on its cup");
        glass = Need(win->glass, "glass");
        timer = Need(Need(win->timer, "clock object")->GetComponent<Timer>(), "clock");
        hints = Need(Need(gameplay->level, "hint object")->GetComponent<Level>(), "hints");
    }

    std::filesystem::path folder_;
};

}  // namespace zv::test
