// Programmer errors (a null where one is never allowed, a component whose world lacks its
// system) stop a debug build at the fault, and in a release build log one line while the call
// takes its safe way out. Both builds run these tests: the sanitizer build is a debug one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {
namespace {

Routine Mark(bool* ran) {
    *ran = true;
    co_await NextFrame();
}

struct Case {
    const char* name;
    std::function<void(World&)> fault;
    const char* line;                   // what the line says (a regular expression for the death)
    std::function<void(World&)> after;  // the safe way out, checked in a release build
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"a rigid body in a world without physics",
         [](World& w) {
             GameObject* ball = w.CreateObject("ball");
             ball->transform().SetPosition({0, 3, 0});
             ball->AddComponent<Rigidbody2D>();
         },
         "Rigidbody2D on \"ball\" has no PhysicsWorld in its world",
         [](World& w) {
             GameObject* ball = w.FindByName("ball");
             EXPECT_EQ(ball->GetComponent<Rigidbody2D>()->body(), nullptr);
             w.Frames(10);
             EXPECT_EQ(ball->transform().position().y, 3);  // inert, as it says
         }},
        {"a collider in a world without physics",
         [](World& w) { w.CreateObject("bumper")->AddComponent<CircleCollider2D>()->SetRadius(1); },
         "Collider2D on \"bumper\" has no PhysicsWorld in its world",
         [](World& w) {
             w.Frames(2);
             EXPECT_FALSE(
                 w.FindByName("bumper")->GetComponent<CircleCollider2D>()->OverlapPoint({0, 0}));
         }},
        {"a routine without its owner",
         [](World& w) {
             static bool ran;
             ran = false;
             w.StartRoutine(nullptr, Mark(&ran));
             EXPECT_FALSE(ran);
         },
         "StartRoutine needs the behaviour that owns the routine",
         [](World& w) { EXPECT_EQ(w.routineCount(), 0u); }},
        {"an empty routine",
         [](World& w) {
             w.CreateObject("host")->AddComponent<Behaviour>()->StartRoutine(Routine{});
         },
         "StartRoutine was given an empty routine",
         [](World& w) {
             EXPECT_EQ(w.routineCount(), 0u);
             w.Frame();
         }},
        {"a hook that is nothing", [](World& w) { EXPECT_EQ(w.AddHook(Phase::Late, nullptr), 0); },
         "AddHook needs a hook to run", [](World& w) { w.Frame(); }},
    };
    return cases;
}

#ifdef NDEBUG

TEST(ProgrammerErrors, AReleaseBuildLogsOneLineAndGoesOnSafely) {
    Log::SetQuiet(true);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        World w;
        Log::Capture log;
        c.fault(w);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.line), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(" failed at "), std::string::npos) << log.Lines()[0];
        c.after(w);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    Log::SetQuiet(false);
}

#else

TEST(ProgrammerErrors, ADebugBuildStopsAtTheFaultSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Log::SetQuiet(true);  // the line reaches standard error all the same
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                World w;
                c.fault(w);
            },
            c.line);
    }
    Log::SetQuiet(false);
}

#endif

TEST(ProgrammerErrors, TheSameComponentsWithTheirSystemsSayNothing) {
    World w;
    PhysicsWorld physics{w};
    Log::Capture log;
    GameObject* ball = w.CreateObject("ball");
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    ball->AddComponent<Rigidbody2D>();
    bool ran = false;
    ball->AddComponent<Behaviour>()->StartRoutine(Mark(&ran));
    w.AddHook(Phase::Late, [] {});
    w.Frames(10);
    EXPECT_TRUE(ran);
    EXPECT_LT(ball->transform().position().y, 0);  // it falls
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace zv
