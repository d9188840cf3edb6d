// Routines: game-time waits, conditions, ownership.
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace zv;

namespace {

// Steps routines with World::Frame and checks by counters and logged frame numbers when each one
// resumes. StartRoutine runs a routine at once up to its first wait that does not hold yet; later
// legs run inside frames. A routine belongs to the behaviour that started it, so hiding the object
// holds it back and destroying the object ends it. The expected numbers rest on a step of 1/60 s a
// frame.
class Waiter : public Behaviour {
  public:
    std::vector<std::pair<std::string, long>> log;
    bool flag = false;
    Routine Sequence() {
        log.push_back({"begin", World::Current()->frameCount()});
        co_await WaitForSeconds(1.5f);
        log.push_back({"after 1.5 s", World::Current()->frameCount()});
        co_await WaitUntil([this] { return flag; });
        log.push_back({"flag", World::Current()->frameCount()});
        co_await NextFrame();
        log.push_back({"next frame", World::Current()->frameCount()});
    }
};

TEST(Routines, WaitGameTimeThenAConditionThenAFrame) {
    World w;
    Waiter* b = GameObject::Create("w")->AddComponent<Waiter>();
    w.Frame();  // frame 1
    b->StartRoutine(b->Sequence());
    ASSERT_EQ(b->log.size(), 1u);  // the first leg runs at once
    EXPECT_EQ(b->log[0].second, 1);
    w.Frames(89);
    // 89 frames make about 1.483 s, just short of the 1.5 s wait.
    EXPECT_EQ(b->log.size(), 1u);
    w.Frame();  // 90 frames after the start: 1.5 s
    ASSERT_EQ(b->log.size(), 2u);
    // Started in frame 1 and resumed 90 frames later, hence 91.
    EXPECT_EQ(b->log[1].second, 91);
    w.Frames(5);
    b->flag = true;
    w.Frame();
    ASSERT_EQ(b->log.size(), 3u);
    w.Frame();
    ASSERT_EQ(b->log.size(), 4u);
    EXPECT_EQ(b->log[3].second, b->log[2].second + 1);
    // A routine that has run to its end no longer counts.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Routines, TimeScaleZeroHoldsGameTimeWaitsButNotRealtimeOnes) {
    World w;
    struct Two : Behaviour {
        int game = 0, real = 0;
        Routine Game() {
            co_await WaitForSeconds(0.5f);
            ++game;
        }
        Routine Real() {
            co_await WaitForSecondsRealtime(0.5f);
            ++real;
        }
    };
    Two* b = GameObject::Create("t")->AddComponent<Two>();
    b->StartRoutine(b->Game());
    b->StartRoutine(b->Real());
    w.SetTimeScale(0);
    // 120 frames are 2 s, four times the wait, so a game-time wait that ignored the scale would
    // have ended.
    w.Frames(120);
    EXPECT_EQ(b->game, 0);
    EXPECT_EQ(b->real, 1);
    w.SetTimeScale(1);
    // No game time passed at scale 0, so the full 0.5 s, or 30 frames, is still to run.
    w.Frames(30);
    EXPECT_EQ(b->game, 1);
}

TEST(Routines, EndWithTheirOwnerAndPauseWhileItIsHidden) {
    World w;
    struct Caller : Behaviour {
        int* calls;
        Routine Probe() {
            co_await WaitForSeconds(0.1f);
            ++*calls;  // must never run once the owner is gone
        }
    };
    // The counter lives outside the component because it is read after the component has been
    // destroyed.
    int calls = 0;
    GameObject* menu = GameObject::Create("menu");
    Caller* c = menu->AddComponent<Caller>();
    c->calls = &calls;
    c->StartRoutine(c->Probe());
    w.Destroy(menu);
    w.Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.routineCount(), 0u);

    GameObject* panel = GameObject::Create("panel");
    Caller* p = panel->AddComponent<Caller>();
    p->calls = &calls;
    p->StartRoutine(p->Probe());
    panel->SetActive(false);
    w.Frames(30);
    EXPECT_EQ(calls, 0);
    panel->SetActive(true);
    // One frame is enough although the wait is 0.1 s, or 6 frames: its time ran out while the
    // panel was hidden, and only the resumption was held back.
    w.Frame();
    EXPECT_EQ(calls, 1);

    p->StartRoutine(p->Probe());
    p->StopAllRoutines();
    w.Frames(30);
    EXPECT_EQ(calls, 1);
}

TEST(Routines, ARoutineMayStartAnotherAndLoadAScene) {
    World w;
    World::RegisterScene("RoutineTarget", [](World& world) { world.CreateObject("target"); });
    struct Chain : Behaviour {
        int done = 0;
        Routine Inner() {
            co_await NextFrame();
            ++done;
        }
        Routine Outer() {
            StartRoutine(Inner());
            co_await WaitForSeconds(0.05f);
            ++done;
            World::Current()->LoadScene("RoutineTarget");
        }
    };
    GameObject* keep = GameObject::Create("keeper");
    // The routine's owner has to survive the load; otherwise c would point to a destroyed
    // component when done is read below.
    w.KeepAcrossScenes(keep);
    Chain* c = keep->AddComponent<Chain>();
    c->StartRoutine(c->Outer());
    // The 0.05 s wait takes 3 frames, so 10 leave room for it and for the load at the frame's end.
    w.Frames(10);
    EXPECT_EQ(c->done, 2);
    EXPECT_EQ(w.activeSceneName(), "RoutineTarget");
    EXPECT_NE(w.FindByName("target"), nullptr);
}

}  // namespace

// Waits whose predicates own shared state, awaited by name, whether the condition already holds
// or comes later: nothing is freed twice (the sanitizer build watches this).
TEST(Routines, AConditionThatAlreadyHoldsWithSharedStateGoesOnAtOnce) {
    World w;
    struct Sharer : Behaviour {
        int steps = 0;
        Routine Run() {
            auto done = std::make_shared<bool>(true);
            auto now = WaitUntil::Owning([done] { return *done; });
            co_await now;
            ++steps;
            *done = false;
            auto later = std::make_shared<bool>(false);
            auto* flag = later.get();
            // Flip stops at its own NextFrame, so the flag is still false when this routine
            // reaches its second wait. The raw pointer stays valid because later lives in this
            // suspended routine until Flip has written to it.
            StartRoutine(Flip(flag));
            auto wait = WaitUntil::Owning([later] { return *later; });
            co_await wait;
            ++steps;
        }
        Routine Flip(bool* flag) {
            co_await NextFrame();
            *flag = true;
        }
    };
    Sharer* s = GameObject::Create("s")->AddComponent<Sharer>();
    s->StartRoutine(s->Run());
    // The first condition already held, so the routine ran past it inside StartRoutine and stopped
    // at the second.
    EXPECT_EQ(s->steps, 1);
    w.Frames(3);
    EXPECT_EQ(s->steps, 2);
}
