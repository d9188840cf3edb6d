// LoadSceneNow and Clear take every object apart at once, under the loops that walk the objects,
// behaviours and routines of a frame. Called from game code during a frame (or from inside a
// scene load) they are refused with one line naming LoadScene, the call that does it safely at
// the frame's end. Every place where game code runs in a frame is tried, which needs physics
// and the pointer: hence the input module. Run under AddressSanitizer, an unguarded call reads
// freed memory here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"

namespace zv {
namespace {

enum class Where { Update, Contact, Routine, Pointer, OnDestroy, SceneBuilder };
enum class Call { LoadSceneNow, Clear };

// What the refused call left behind, kept outside the scene that the deferred load replaces.
struct Outcome {
    bool reached = false;
    bool loaded = true;
    size_t objectsBefore = 0, objectsAfter = 0;
};

// Makes the call from the place it is told, once, then asks for the scene the safe way.
class Caller : public Behaviour {
  public:
    Where where = Where::Update;
    Call call = Call::LoadSceneNow;
    Outcome* out = nullptr;

    void Start() override {
        if (where == Where::Routine) StartRoutine(Later());
    }
    void Update() override {
        if (where == Where::Update) Act();
    }
    void OnCollisionEnter2D(const Collision2D&) override {
        if (where == Where::Contact) Act();
    }
    void OnPointerDown(const PointerEventData&) override {
        if (where == Where::Pointer) Act();
    }
    void OnDestroy() override {
        if (where == Where::OnDestroy) Act();
    }
    Routine Later() {
        co_await NextFrame();
        Act();
    }
    void Act() {
        if (out->reached) return;
        out->reached = true;
        World& w = gameObject()->world();
        out->objectsBefore = w.objectCount();
        if (call == Call::LoadSceneNow)
            out->loaded = w.LoadSceneNow("GuardTarget");
        else
            w.Clear();
        out->objectsAfter = w.objectCount();
        w.LoadScene("GuardTarget");
    }
};

// A camera, a floor, and above it a falling disc that carries the caller: it is hit by the
// pointer at the screen's centre and touches the floor within a few frames.
GameObject* Stage(World& w, Where where, Call call, Outcome* out) {
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    w.CreateObject("floor")->AddComponent<EdgeCollider2D>()->SetPoints({{-4, -0.6f}, {4, -0.6f}});
    GameObject* disc = w.CreateObject("caller");
    disc->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    disc->AddComponent<Rigidbody2D>();
    auto* caller = disc->AddComponent<Caller>();
    caller->where = where;
    caller->call = call;
    caller->out = out;
    return disc;
}

TEST(FrameGuard, LoadSceneNowAndClearAreRefusedWhereverGameCodeRunsInAFrame) {
    Log::SetQuiet(true);
    World::RegisterScene("GuardHome", [](World&) {});
    World::RegisterScene("GuardTarget", [](World& w) { w.CreateObject("target"); });
    const std::string loadLine =
        "LoadSceneNow(\"GuardTarget\") refused during a frame: call LoadScene(\"GuardTarget\"), "
        "which loads it at the frame's end";
    const std::string clearLine =
        "Clear refused during a frame: call LoadScene, which replaces the scene at the frame's "
        "end (or Destroy, which removes one object there)";
    const std::string loadInLoadLine =
        "LoadSceneNow(\"GuardTarget\") refused during a scene load: call "
        "LoadScene(\"GuardTarget\"), which loads it at the frame's end";
    const std::string clearInLoadLine =
        "Clear refused during a scene load: call LoadScene, which replaces the scene at the "
        "frame's end (or Destroy, which removes one object there)";
    struct Case {
        const char* name;
        Where where;
        Call call;
        const std::string& line;
    };
    const Case cases[] = {
        {"LoadSceneNow from Update", Where::Update, Call::LoadSceneNow, loadLine},
        {"Clear from Update", Where::Update, Call::Clear, clearLine},
        {"LoadSceneNow from a contact", Where::Contact, Call::LoadSceneNow, loadLine},
        {"Clear from a contact", Where::Contact, Call::Clear, clearLine},
        {"LoadSceneNow from a routine", Where::Routine, Call::LoadSceneNow, loadLine},
        {"Clear from a routine", Where::Routine, Call::Clear, clearLine},
        {"LoadSceneNow from a pointer press", Where::Pointer, Call::LoadSceneNow, loadLine},
        {"Clear from a pointer press", Where::Pointer, Call::Clear, clearLine},
        {"LoadSceneNow from OnDestroy", Where::OnDestroy, Call::LoadSceneNow, loadLine},
        {"Clear from OnDestroy", Where::OnDestroy, Call::Clear, clearLine},
        {"LoadSceneNow from a scene builder", Where::SceneBuilder, Call::LoadSceneNow,
         loadInLoadLine},
        {"Clear from a scene builder", Where::SceneBuilder, Call::Clear, clearInLoadLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out;
        World w;
        PhysicsWorld physics{w};
        InputRouter router{w};
        Log::Capture log;
        if (c.where == Where::SceneBuilder) {
            // The builder makes the call halfway, with its objects in its hands.
            World::RegisterScene("GuardNested", [&](World& nw) {
                GameObject* disc = Stage(nw, c.where, c.call, &out);
                disc->GetComponent<Caller>()->Act();
                disc->SetName("caller");
            });
            ASSERT_TRUE(w.LoadSceneNow("GuardNested"));
        } else {
            ASSERT_TRUE(w.LoadSceneNow("GuardHome"));
            GameObject* disc = Stage(w, c.where, c.call, &out);
            if (c.where == Where::Pointer) router.PointerDown({540, 960});
            if (c.where == Where::OnDestroy) w.Destroy(disc);
        }
        for (int i = 0; i < 120 && !out.reached; ++i)
            w.Frame();
        ASSERT_TRUE(out.reached);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(out.loaded, c.call == Call::Clear);  // LoadSceneNow answered false
        EXPECT_EQ(out.objectsAfter, out.objectsBefore);

        // The deferred load asked for next takes place at the frame's end.
        w.Frame();
        EXPECT_EQ(w.activeSceneName(), "GuardTarget");
        EXPECT_NE(w.FindByName("target"), nullptr);
        EXPECT_EQ(w.FindByName("caller"), nullptr);
    }
    Log::SetQuiet(false);
}

TEST(FrameGuard, BetweenFramesBothWorkAtOnce) {
    World::RegisterScene("GuardHome", [](World& w) { w.CreateObject("home"); });
    World::RegisterScene("GuardTarget", [](World& w) { w.CreateObject("target"); });
    World w;
    Log::Capture log;
    ASSERT_TRUE(w.LoadSceneNow("GuardHome"));
    w.Frame();
    ASSERT_TRUE(w.LoadSceneNow("GuardTarget"));
    EXPECT_EQ(w.FindByName("home"), nullptr);
    EXPECT_NE(w.FindByName("target"), nullptr);
    w.Frame();
    w.Clear();
    EXPECT_EQ(w.objectCount(), 0u);
    w.Frame();
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace zv
