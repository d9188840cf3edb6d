// The engine's frame against bare Box2D on a level-sized scene, with and without a level's worth
// of UI, the cost of an idle frame and of a preferences write. The last lines of the output are
// the figures the design sets goals for, timed directly in this run:
//   frame_vs_box2d_ratio=R     five seconds of game time through World::Frame over the same
//                              seconds stepped by a bare b2World (goal: at most 1.5)
//   ui_frame_vs_box2d_ratio=R  the same with four canvases and a hundred laid-out UI elements
//                              over the bodies, as in a level (goal: at most 1.5)
//   idle_frame_us=T            one frame of the scene with every body asleep (goal: under 20)
//   prefs_set_us=T             one preferences set, its share of the frame's commit included
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#if ZV_BENCH_PREFS
#include "bench/prefs_bench.h"
#endif

// Counts the program's allocations, to show that a frame in the steady state makes none
// (Box2D's own pools sit on malloc and are not counted).
std::atomic<long> g_allocations{0};

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes the free() below for a mismatch with the operator new it does not see replaced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace zv;
using Clock = std::chrono::steady_clock;

constexpr int kStatics = 90;
constexpr int kBalls = 10;
constexpr int kBehaviours = 20;
constexpr int kFramesPerSecond = 60;
// A timed run: the balls fall, bounce through the pieces and reach the floor.
constexpr int kRunFrames = 5 * kFramesPerSecond;
constexpr float kCanvas = 1.f / 96;  // canvas units per world unit, as under the game's canvas

class Ticker : public Behaviour {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

/// A progress bar's fill that grows and shrinks: its anchors change every frame.
class Pulse : public Behaviour {
  public:
    RectTransform* fill = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        fill->SetAnchorMax({static_cast<float>(frame % 120) / 120.f, 1});
    }
};

/// A panel that breathes: its size changes every frame, so the rows hanging from its top edge
/// move with it.
class Breathe : public Behaviour {
  public:
    RectTransform* panel = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        panel->SetSizeDelta({900, 1300 + 4.f * static_cast<float>(frame % 50)});
    }
};

RectTransform* Ui(World& world, const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax,
                  Vec2 pivot, Vec2 size, Vec2 at) {
    GameObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    o->AddComponent<Image>()->SetColor(Color::Rgb(40, 60, 90));
    return rt;
}

RectTransform* Label(World& world, const char* name, Transform* parent, Vec2 anchorMin,
                     Vec2 anchorMax, Vec2 size, Vec2 at) {
    GameObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    o->AddComponent<Text>()->text = name;
    return rt;
}

RectTransform* PressButton(World& world, const char* name, Transform* parent, Vec2 anchor,
                           Vec2 at) {
    RectTransform* rt = Ui(world, name, parent, anchor, anchor, {0.5f, 0.5f}, {160, 160}, at);
    rt->gameObject()->AddComponent<Button>()->SetTargetGraphic(
        rt->gameObject()->GetComponent<Image>());
    return rt;
}

/// What a level shows over its board, in the game's shape: a HUD on the board's canvas, a
/// popup with a list, an overlay of effects and a banner, each on a canvas of its own made in
/// an order other than its sorting order, between roots that have no canvas. 101 elements,
/// two of which change size every frame.
void BuildUi(World& world, Transform* boardCanvas) {
    constexpr Vec2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0};
    // The HUD: a top bar with stars, a clock and a pause button; a bottom bar of five buttons
    // with an icon and a label each; a progress bar.
    RectTransform* top = Ui(world, "TopBar", boardCanvas, {0, 1}, {1, 1}, kTop, {0, 160}, {0, 0});
    for (int i = 0; i < 3; ++i)
        Ui(world, "Star", &top->transform(), {0, 0.5f}, {0, 0.5f}, kCentre, {90, 90},
           {80 + 100.f * static_cast<float>(i), 0});
    Label(world, "Clock", &top->transform(), kCentre, kCentre, {300, 100}, {0, 0});
    PressButton(world, "Pause", &top->transform(), {1, 0.5f}, {-90, 0});
    RectTransform* bottom =
        Ui(world, "BottomBar", boardCanvas, {0, 0}, {1, 0}, kBottom, {0, 220}, {0, 0});
    for (int i = 0; i < 5; ++i) {
        const float x = 0.1f + 0.2f * static_cast<float>(i);
        RectTransform* b = PressButton(world, "Tool", &bottom->transform(), {x, 0.5f}, {0, 0});
        Ui(world, "Icon", &b->transform(), kCentre, kCentre, kCentre, {100, 100}, {0, 10});
        Label(world, "Count", &b->transform(), {0, 0}, {1, 0}, {0, 40}, {0, 20});
    }
    RectTransform* bar =
        Ui(world, "Progress", boardCanvas, {0.1f, 1}, {0.9f, 1}, kTop, {0, 30}, {0, -180});
    RectTransform* fill =
        Ui(world, "Fill", &bar->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    boardCanvas->gameObject()->AddComponent<Pulse>()->fill = fill;

    world.CreateObject("Managers");
    // A popup with a title, a list of sixteen rows of an icon and a label, and a close button.
    auto* popup = world.CreateObject("Popup")->AddComponent<Canvas>();
    popup->sortingOrder = 10;
    RectTransform* panel =
        Ui(world, "Panel", &popup->transform(), kCentre, kCentre, kCentre, {900, 1300}, {0, 0});
    popup->gameObject()->AddComponent<Breathe>()->panel = panel;
    Label(world, "Title", &panel->transform(), {0, 1}, {1, 1}, {0, 120}, {0, -60});
    PressButton(world, "Close", &panel->transform(), {1, 1}, {-60, -60});
    RectTransform* list =
        Ui(world, "List", &panel->transform(), {0, 0}, {1, 1}, kTop, {-60, -200}, {0, -140});
    for (int i = 0; i < 16; ++i) {
        RectTransform* row = Ui(world, "Row", &list->transform(), {0, 1}, {1, 1}, kTop, {0, 70},
                                {0, -72.f * static_cast<float>(i)});
        Ui(world, "Icon", &row->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {60, 60}, {10, 0});
        Label(world, "Name", &row->transform(), {0, 0}, {1, 1}, {-100, 0}, {40, 0});
    }

    world.CreateObject("Effects");
    // Glows and sparkles over everything but the popup.
    auto* overlay = world.CreateObject("Overlay")->AddComponent<Canvas>();
    overlay->sortingOrder = 5;
    RectTransform* glow =
        Ui(world, "Glow", &overlay->transform(), {0, 0}, {1, 1}, kCentre, {0, 0}, {0, 0});
    for (int i = 0; i < 8; ++i)
        Ui(world, "Sparkle", &glow->transform(), {0.125f * static_cast<float>(i), 0.6f},
           {0.125f * static_cast<float>(i), 0.6f}, kCentre, {40, 40}, {20, 0});

    // A banner and its toasts, over everything.
    auto* banner = world.CreateObject("Banner")->AddComponent<Canvas>();
    banner->sortingOrder = 20;
    RectTransform* ad =
        Ui(world, "Ad", &banner->transform(), {0, 0}, {1, 0}, kBottom, {0, 150}, {0, 0});
    Label(world, "AdText", &ad->transform(), {0, 0}, {1, 1}, {-200, 0}, {0, 0});
    PressButton(world, "AdClose", &ad->transform(), {1, 0.5f}, {-80, 0});
    for (int i = 0; i < 4; ++i) {
        RectTransform* toast = Ui(world, "Toast", &banner->transform(), {0.5f, 1}, {0.5f, 1}, kTop,
                                  {700, 110}, {0, -200 - 120.f * static_cast<float>(i)});
        Ui(world, "Badge", &toast->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {80, 80}, {15, 0});
        Label(world, "Message", &toast->transform(), {0, 0}, {1, 1}, {-120, 0}, {50, 0});
    }
    world.CreateObject("Rewards");
}

/// A level-like board: walls, then bumper-like circles, boxes and edges on a staggered grid
/// over 11 x 20 world units, and 10 bouncy bullet balls, all under a canvas of scale 1/96.
/// `resting` puts the balls on the floor instead of dropping them from the top. `withUi` puts
/// the board under a real canvas following a camera and adds what a level shows over it
/// (BuildUi); the bodies are the same either way.
struct Scene {
    World world;
    PhysicsWorld physics{world};
    std::vector<Rigidbody2D*> balls;

    explicit Scene(bool resting, bool withUi = false) {
        GameObject* canvas = nullptr;
        if (withUi) {
            GameObject* camera = world.CreateObject("Main Camera");
            camera->SetTag("MainCamera");
            camera->transform().SetPosition({0, 0, -10});
            camera->AddComponent<Camera>();
            world.CreateObject("Audio");
            canvas = world.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();  // its scale: 1/96, as below
        } else {
            canvas = world.CreateObject("canvas");
            canvas->transform().SetLocalScale({kCanvas, kCanvas, 1});
        }
        Transform* root = &canvas->transform();
        auto bounce = std::make_shared<PhysicsMaterial2D>(0.8f, 0.4f);
        auto place = [&](const char* name, Vec2 at, float degrees) {
            GameObject* o = world.CreateObject(name, root);
            o->transform().SetPosition(at);
            o->transform().SetAngle(degrees);
            return o;
        };
        // Four walls.
        const Vec2 wallAt[4] = {{-5.6f, 0}, {5.6f, 0}, {0, -10.1f}, {0, 10.1f}};
        const Vec2 wallSize[4] = {{0.2f, 20.4f}, {0.2f, 20.4f}, {11.4f, 0.2f}, {11.4f, 0.2f}};
        for (int i = 0; i < 4; ++i)
            place("wall", wallAt[i], 0)->AddComponent<BoxCollider2D>()->SetSize(wallSize[i] * 96);
        // 86 more on a staggered grid from y -7.5 to 5.5, cycling circle, box, edge.
        for (int i = 0; i < kStatics - 4; ++i) {
            const int row = i / 7, col = i % 7;
            const Vec2 at{-4.7f + 1.55f * static_cast<float>(col) + (row % 2 ? 0.75f : 0),
                          -7.5f + 1.05f * static_cast<float>(row)};
            const float degrees = static_cast<float>((i * 37) % 180);
            GameObject* o = place("piece", at, degrees);
            switch (i % 3) {
                case 0:
                    o->AddComponent<CircleCollider2D>()->SetRadius(50);
                    break;
                case 1:
                    o->AddComponent<BoxCollider2D>()->SetSize({80, 25});
                    break;
                default:
                    o->AddComponent<EdgeCollider2D>()->SetPoints({{-55, 0}, {55, 0}});
                    break;
            }
            if (i < kBehaviours - kBalls) o->AddComponent<Ticker>();
        }
        for (int i = 0; i < kBalls; ++i) {
            const float x = -4.95f + 1.1f * static_cast<float>(i);
            const Vec2 at = resting ? Vec2{x, -10 + 50 * kCanvas + 0.01f}
                                    : Vec2{x, 7.5f + 0.8f * static_cast<float>(i % 3)};
            GameObject* o = place("ball", at, 0);
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
            if (!resting) rb->SetVelocity({static_cast<float>(i % 5) - 2.f, 0});
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(50);
            c->SetSharedMaterial(bounce);
            o->AddComponent<Ticker>();
            balls.push_back(rb);
        }
        if (withUi) BuildUi(world, root);
    }

    bool AllAsleep() const {
        return std::all_of(balls.begin(), balls.end(),
                           [](const Rigidbody2D* b) { return b->IsSleeping(); });
    }
};

/// A bare Box2D world holding copies of `from`'s bodies: same types, poses, velocities,
/// damping, bullets, shapes, materials and masses, made in the same order.
std::unique_ptr<b2World> CloneBare(const b2World& from) {
    auto to = std::make_unique<b2World>(from.GetGravity());
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext())
        bodies.push_back(b);
    std::reverse(bodies.begin(), bodies.end());  // the list is newest first
    for (const b2Body* b : bodies) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.bullet = b->IsBullet();
        def.fixedRotation = b->IsFixedRotation();
        b2Body* nb = to->CreateBody(&def);
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            fixtures.push_back(f);
        std::reverse(fixtures.begin(), fixtures.end());
        for (const b2Fixture* f : fixtures) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            nb->CreateFixture(&fd);
        }
        b2MassData md;
        b->GetMassData(&md);
        nb->SetMassData(&md);
    }
    return to;
}

void StepBare(b2World& w, int steps) {
    for (int i = 0; i < steps; ++i)
        w.Step(1.f / kFramesPerSecond, PhysicsWorld::kVelocityIterations,
               PhysicsWorld::kPositionIterations);
}

std::unique_ptr<Scene> SettledScene() {
    auto s = std::make_unique<Scene>(true);
    for (int i = 0; i < 1200 && !s->AllAsleep(); ++i)
        s->world.Frame();
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// ---------------------------------------------------------------- Google Benchmark cases

void SceneSecondThroughWorldFrame(benchmark::State& state, bool withUi) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(false, withUi);
        state.ResumeTiming();
        scene->world.Frames(kFramesPerSecond);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

void BM_SceneSecondThroughWorldFrame(benchmark::State& state) {
    SceneSecondThroughWorldFrame(state, false);
}
BENCHMARK(BM_SceneSecondThroughWorldFrame)->Unit(benchmark::kMicrosecond);

void BM_UiSceneSecondThroughWorldFrame(benchmark::State& state) {
    SceneSecondThroughWorldFrame(state, true);
}
BENCHMARK(BM_UiSceneSecondThroughWorldFrame)->Unit(benchmark::kMicrosecond);

void BM_SceneSecondBareBox2D(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(false);
        auto bare = CloneBare(scene->physics.b2());
        state.ResumeTiming();
        StepBare(*bare, kFramesPerSecond);
        state.PauseTiming();
        bare.reset();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneSecondBareBox2D)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
    auto scene = SettledScene();
    if (!scene->AllAsleep()) {
        state.SkipWithError("the balls did not come to rest");
        return;
    }
    for (auto _ : state)
        scene->world.Frame();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the figures

bool SamePositions(const b2World& engine, const b2World& bare) {
    const b2Body* a = engine.GetBodyList();
    const b2Body* b = bare.GetBodyList();
    for (; a && b; a = a->GetNext(), b = b->GetNext())
        if (!(a->GetPosition() == b->GetPosition()) || a->GetAngle() != b->GetAngle()) return false;
    return !a && !b;
}

/// Whether the scene's bodies move exactly as a bare world's copies of them do, compared after
/// every frame of a whole run. Untimed: the timed runs below do the same work, frame for frame.
bool SameMotionThroughout(bool withUi) {
    Scene scene(false, withUi);
    auto bare = CloneBare(scene.physics.b2());
    for (int i = 0; i < kRunFrames; ++i) {
        scene.world.Frame();
        StepBare(*bare, 1);
        if (!SamePositions(scene.physics.b2(), *bare)) return false;
    }
    return true;
}

/// Median over paired runs of (a run of the scene through World::Frame) / (the same run's steps
/// in bare Box2D). Only the frames and the steps are timed: each run's scene and bare world are
/// made before and taken apart after. Both sides must end with every body in the same place.
double FrameVsBox2dRatio(bool withUi, bool* sameMotion) {
    constexpr int kRuns = 21;
    std::vector<double> ratios;
    *sameMotion = SameMotionThroughout(withUi);
    for (int r = 0; r < kRuns; ++r) {
        auto scene = std::make_unique<Scene>(false, withUi);
        auto bare = CloneBare(scene->physics.b2());
        double engineUs = 0, bareUs = 0;
        auto timeEngine = [&] {
            const auto t0 = Clock::now();
            scene->world.Frames(kRunFrames);
            engineUs = MicrosSince(t0);
        };
        auto timeBare = [&] {
            const auto t0 = Clock::now();
            StepBare(*bare, kRunFrames);
            bareUs = MicrosSince(t0);
        };
        if (r % 2) {  // alternate, so neither side always runs on a warmer cache
            timeEngine();
            timeBare();
        } else {
            timeBare();
            timeEngine();
        }
        ratios.push_back(engineUs / bareUs);
        if (!SamePositions(scene->physics.b2(), *bare)) *sameMotion = false;
    }
    return Median(ratios);
}

double IdleFrameUs(bool* asleep, double* allocationsPerFrame) {
    auto scene = SettledScene();
    *asleep = scene->AllAsleep();
    constexpr int kRuns = 9, kFrames = 2000;
    std::vector<double> perFrame;
    const long allocationsBefore = g_allocations.load();
    for (int r = 0; r < kRuns; ++r) {
        const auto t0 = Clock::now();
        scene->world.Frames(kFrames);
        perFrame.push_back(MicrosSince(t0) / kFrames);
    }
    *allocationsPerFrame =
        static_cast<double>(g_allocations.load() - allocationsBefore) / (kRuns * kFrames);
    *asleep = *asleep && scene->AllAsleep();
    return Median(perFrame);
}

/// Allocations per frame of the busy scene once its first second has sized every buffer.
double BusyAllocationsPerFrame(bool withUi) {
    Scene scene(false, withUi);
    scene.world.Frames(kFramesPerSecond);
    const long before = g_allocations.load();
    scene.world.Frames(4 * kFramesPerSecond);
    return static_cast<double>(g_allocations.load() - before) / (4 * kFramesPerSecond);
}

double PrefsSetUs() {
#if ZV_BENCH_PREFS
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r)
        runs.push_back(zv_bench_prefs_set_us());
    return Median(runs);
#else
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool sameMotion = false, uiSameMotion = false, asleep = false;
    double idleAllocations = 0;
    const double busyAllocations = BusyAllocationsPerFrame(false);
    const double uiAllocations = BusyAllocationsPerFrame(true);
    const double ratio = FrameVsBox2dRatio(false, &sameMotion);
    const double uiRatio = FrameVsBox2dRatio(true, &uiSameMotion);
    const double idle = IdleFrameUs(&asleep, &idleAllocations);
    const double prefs = PrefsSetUs();
    std::printf("allocations per frame: busy scene %.3f, with its UI %.3f, idle scene %.3f\n",
                busyAllocations, uiAllocations, idleAllocations);
    if (!sameMotion) std::printf("note: the engine's and the bare world's bodies moved apart\n");
    if (!uiSameMotion)
        std::printf("note: under the UI, the engine's and the bare world's bodies moved apart\n");
    if (!asleep) std::printf("note: the idle scene's balls were not all asleep\n");
    std::printf("frame_vs_box2d_ratio=%.3f\n", ratio);
    std::printf("ui_frame_vs_box2d_ratio=%.3f\n", uiRatio);
    std::printf("idle_frame_us=%.2f\n", idle);
    std::printf("prefs_set_us=%.2f\n", prefs);
    std::fflush(stdout);
    return 0;
}
