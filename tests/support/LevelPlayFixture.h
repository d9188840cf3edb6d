#pragma once
// A small level scene built by hand for the level-play tests: camera with the level controller,
// screen canvas, scroll view and board with its top marker, goal cup with glass, clock and
// stars, the controls and the end-of-attempt panel. Positions are world units; the board stands
// at `boardY` (its top marker `topHeight` above it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/level/hazards/Spyke.h"
#include "game/level/hints/Level.h"
#include "game/level/play/BallWin.h"
#include "game/level/play/Common.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"

namespace zv::test {

/// What the hand-built level looks like.
struct LevelSpec {
    int level = 7;
    int allowance = 3;
    int bumpersForTreeStar = 2;
    /// The board's world height at load (-10: its lowest screen in view).
    float boardY = -10;
    /// The top marker above the board's origin: 17.5 one screen, 37.5 two screens.
    float topHeight = 17.5f;
    float dropX = 0;
    /// The goal cup's world position with the board at -10.
    Vec2 cup{0, -7.5f};
    float gearX = 1.5f;
    bool left = false, right = false;
};

class LevelPlayFixture : public ::testing::Test {
  protected:
    static constexpr float kUnit = 96.f;  // canvas units per world unit

    void SetUp() override {
        Log::SetQuiet(true);
        world.SetService<Prefs>(&prefs);
    }

    /// Builds the level as a scene builder would: fields first, then every Awake.
    void Build(const LevelSpec& s = {}) {
        spec = s;
        world.BeginBatch();

        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag(Constants::MAIN_CAMERA_TAG);
        cam->AddComponent<Camera>();

        canvasObj = world.CreateObject("Canvas");
        canvas = canvasObj->AddComponent<Canvas>();
        Transform* ct = &canvasObj->transform();
        canvas->FollowCamera();

        scrollObj = world.CreateObject("Scroll View", ct);
        scrollObj->SetTag(Constants::SCROLL_RECT_TAG);
        auto* viewRect = scrollObj->AddComponent<RectTransform>();
        viewRect->SetSizeDelta({Canvas::kWidth, Canvas::kHeight});
        scrollRect = scrollObj->AddComponent<ScrollRect>();
        scrollRect->movementType = ScrollRect::MovementType::Unrestricted;
        scrollRect->inertia = false;

        board = world.CreateObject("Board", &scrollObj->transform());
        board->SetTag(Constants::SCROLL_CONTAINER_TAG);
        board->transform().SetPosition({0, s.boardY, 0});
        scrollRect->SetContent(&board->transform());

        top = world.CreateObject("Top", &board->transform());
        top->transform().SetLocalPosition({s.dropX * kUnit, s.topHeight * kUnit, 0});

        gear = world.CreateObject("Gear Container", ct);
        gear->SetTag(Constants::GEAR_CONTAINER_TAG);
        gear->transform().SetPosition({s.gearX, 5, 0});

        lockBall = world.CreateObject("Lock Ball", ct);
        lockBall->SetTag(Constants::LOCK_BALL_TAG);
        lockBall->transform().SetPosition({s.cup.x, s.cup.y + 0.9f + (s.boardY + 10), 0});
        auto* lockEdge = lockBall->AddComponent<EdgeCollider2D>();
        lockEdge->SetPoints({{-60, 0}, {60, 0}});
        lockEdge->SetEnabled(false);

        // Controls.
        goButton = MakeButton("Go", {4, -9});
        bumperButton = MakeButton("Bumper Button", {-4, -9});
        boostButton = MakeButton("Boost Button", {-4, 9});
        boostButton->SetTag(Constants::BOOST_BUTTON_TAG);
        fastReplay = MakeButton("Fast Replay", {4, 9});
        fastReplay->SetTag(Constants::FAST_REPLAY_BUTTON_TAG);
        GameObject* label = world.CreateObject("Counter", &bumperButton->transform());
        counter = label->AddComponent<Text>();

        // The end-of-attempt panel, hidden.
        darkBackground = Hidden("Dark Background");
        portrait = Hidden("Portrait");
        replayButton = Hidden("Replay");
        menuButton = Hidden("Menu");
        watchVideo = Hidden("Watch Video");
        winBall = Hidden("Win Ball");
        winBall->AddComponent<Image>();
        auto* flight = winBall->AddComponent<BallWin>();
        flight->portrait = portrait;
        flight->darkBackground = darkBackground;

        camObj = cam;
        gameplay = cam->AddComponent<Gameplay>();

        starsObj = world.CreateObject("Win Stars", ct);
        starsObj->SetActive(false);
        winStars = starsObj->AddComponent<WinStars>();
        winStars->levelCount = s.level;
        winStars->bumpersForTreeStar = s.bumpersForTreeStar;
        winStars->gameplay = cam;

        GameObject* clock = world.CreateObject("Clock", ct);
        timer = clock->AddComponent<Timer>();
        timer->winStars = starsObj;
        timer->timeText = world.CreateObject("Time", &clock->transform())->AddComponent<Text>();
        timer->levelText = world.CreateObject("Level", &clock->transform())->AddComponent<Text>();

        // The cup: a U of edges, 1.2 wide and 0.9 deep, its origin at its floor; the glass over it.
        cup = world.CreateObject("Cup", ct);
        cup->SetTag(Constants::WIN_TAG);
        cup->transform().SetPosition({s.cup.x, s.cup.y + (s.boardY + 10), 0});
        cup->AddComponent<EdgeCollider2D>()->SetPoints({{-85, 90}, {-80, 0}, {80, 0}, {85, 90}});
        glass = world.CreateObject("Glass", ct);
        glass->transform().SetPosition(cup->transform().position() + Vec3{0, 0.5f, 0});
        win = cup->AddComponent<Win>();
        win->winStars = starsObj;
        win->timer = clock;
        win->glass = glass;
        win->boostButton = boostButton;
        win->fastReplay = fastReplay;
        win->scrollContainer = board;

        hints = world.CreateObject("Hints")->AddComponent<Level>();

        bounce = std::make_shared<PhysicsMaterial2D>(0.3f, 0.4f);
        gameplay->goButton = goButton;
        gameplay->bumperButton = bumperButton;
        gameplay->boostButton = boostButton;
        gameplay->fastReplay = fastReplay;
        gameplay->text = counter;
        gameplay->winBall = winBall;
        gameplay->portrait = portrait;
        gameplay->darkBackground = darkBackground;
        gameplay->replayButton = replayButton;
        gameplay->menuButton = menuButton;
        gameplay->watchVideo = watchVideo;
        gameplay->winStars = starsObj;
        gameplay->lockBall = lockBall;
        gameplay->win = cup;
        gameplay->level = hints->gameObject();
        gameplay->top = top;
        gameplay->scrollContainer = board;
        gameplay->scroll = scrollObj;
        gameplay->canvas = canvas;
        gameplay->bounce = bounce;
        gameplay->left = s.left;
        gameplay->right = s.right;

        auto* common = world.CreateObject("Common")->AddComponent<Common>();
        common->gameplay = cam;
        common->bumperCount = s.allowance;

        world.EndBatch();
    }

    /// A spike strip of `width` world units at a world position (teeth up), harmless until
    /// the drop.
    GameObject* AddSpike(Vec2 at, float width) {
        GameObject* sp = world.CreateObject("Spike", &canvasObj->transform());
        sp->SetTag(Constants::SPYKE_TAG);
        sp->transform().SetPosition(at);
        sp->AddComponent<Image>();
        std::vector<Vec2> teeth;
        const float half = width * kUnit * 0.5f;
        for (float x = -half; x < half; x += 20)
            teeth.push_back({x, teeth.size() % 2 ? 29.f : 0.f});
        teeth.push_back({half, 0});
        sp->AddComponent<EdgeCollider2D>()->SetPoints(teeth);
        auto* spyke = sp->AddComponent<Spyke>();
        spyke->win = cup;
        spyke->gameplay = camObj;
        return sp;
    }

    /// A static ball-sized hazard with the given tag at a world position.
    GameObject* AddHazard(const std::string& tag, Vec2 at) {
        GameObject* h = world.CreateObject("Hazard", &canvasObj->transform());
        h->SetTag(tag);
        h->transform().SetPosition(at);
        h->AddComponent<CircleCollider2D>()->SetRadius(40);
        return h;
    }

    GameObject* Ball() const { return world.FindWithTag(Constants::BALL_TAG); }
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

    Prefs prefs;
    Mixer mixer{false};  // headless: voices play (and stay playing) without a device
    World world;
    PhysicsWorld physics{world};
    InputRouter input{world};
    LevelSpec spec;

    GameObject *camObj = nullptr, *canvasObj = nullptr, *scrollObj = nullptr, *board = nullptr,
               *top = nullptr, *gear = nullptr, *lockBall = nullptr, *cup = nullptr,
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
    std::shared_ptr<PhysicsMaterial2D> bounce;

  private:
    GameObject* MakeButton(const std::string& name, Vec2 at) {
        GameObject* b = world.CreateObject(name, &canvasObj->transform());
        auto* rt = b->AddComponent<RectTransform>();
        rt->SetSizeDelta({200, 120});
        b->transform().SetPosition(at);
        b->AddComponent<Image>();
        b->AddComponent<Button>();
        return b;
    }
    GameObject* Hidden(const std::string& name) {
        GameObject* o = world.CreateObject(name, &canvasObj->transform());
        o->SetActive(false);
        return o;
    }
};

}  // namespace zv::test
