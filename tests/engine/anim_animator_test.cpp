// The animator's state machine: triggers, clip ends, events, clocks and its object's lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Animators.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace zv {
namespace {

// Records the operations that animation events call on it, in order.
class Recorder : public Behaviour {
  public:
    // The name is logged before `then` runs, so an operation that switches state from inside its
    // own event still appears in `calls`. Both `op` and `then` are captured by value, so the
    // caller's strings may go away.
    void Listen(const std::string& op, std::function<void()> then = {}) {
        RegisterOperation(op, [this, op, then] {
            calls.push_back(op);
            if (then) then();
        });
    }
    int Count(const std::string& op) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), op));
    }
    // One list shared by the operations of this recorder, which lets a test compare the order
    // across different events as well as their number.
    std::vector<std::string> calls;
};

// gtest builds a new fixture for each test, so `world` starts empty every time. Tests that loop
// over rows make their own local World, so that no objects or clocks carry over from one row to
// the next.
class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }

    // An object with a recorder listening to `ops` and an animator, in that order.
    Animator* Make(const std::vector<std::string>& ops, Transform* parent = nullptr) {
        // `rec` is overwritten here, so it refers to the recorder of the latest Make call. The
        // object belongs to the world, and the pointers are good for as long as it lives there.
        GameObject* obj = world.CreateObject("Anim", parent);
        rec = obj->AddComponent<Recorder>();
        for (const std::string& op : ops)
            rec->Listen(op);
        // The animator comes back without states. The first state a test adds becomes the entry
        // state, so the order of the AddState calls matters.
        return obj->AddComponent<Animator>();
    }

    World world;
    Recorder* rec = nullptr;
};

TEST_F(AnimatorTest, TriggerMovesFromIdleToItsStateOnce) {
    Animator* anim = Make({"Revealed"});
    AnimationClip idle("Idle", 1, true);
    AnimationClip reveal("Reveal", 0.5f);
    reveal.Event(0, "Revealed");
    anim->AddState("Idle", idle).AddState("Reveal", reveal);
    // Were the trigger not consumed, the second transition would take it straight back.
    anim->AddTransition("Idle", "reveal", "Reveal").AddTransition("Reveal", "reveal", "Idle");

    EXPECT_EQ(anim->currentState(), "Idle");  // the entry state, before the first step
    world.Frames(3);
    anim->SetTrigger("reveal");
    anim->SetTrigger("no such trigger");
    EXPECT_EQ(anim->currentState(), "Idle");  // triggers act in the next animation step
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Reveal");
    EXPECT_NEAR(anim->stateTime(), Time::kFrame, 1e-6f);  // the step that enters also advances
    EXPECT_FALSE(anim->IsTriggerSet("reveal"));
    EXPECT_FALSE(anim->IsTriggerSet("no such trigger"));
    // Eleven steps come to about 0.18 s of the 0.5 s clip, so Reveal has not ended by itself.
    // Still being in it shows that the trigger was used up by the first transition.
    world.Frames(10);
    EXPECT_EQ(anim->currentState(), "Reveal");
    EXPECT_EQ(rec->Count("Revealed"), 1);
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatUsesItAndCanBeReset) {
    Animator* anim = Make({});
    anim->AddState("Idle", AnimationClip("Idle", 1, true))
        .AddState("Open", AnimationClip("Open", 1, true))
        .AddState("Closed", AnimationClip("Closed", 1));
    anim->AddTransition("Idle", "open", "Open").AddTransition("Open", "close", "Closed");

    // Nothing leaves Idle on "close", so the trigger stays set instead of being dropped. Once
    // "open" has led to Open, the waiting "close" is used, but in the following frame: a single
    // step does not take both transitions.
    anim->SetTrigger("close");
    world.Frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(anim->IsTriggerSet("close"));
    anim->SetTrigger("open");
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Open");
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Closed");

    // Play enters a state directly, without a transition; Closed has none leading out. The "open"
    // set next is withdrawn before a step can see it, so Idle remains.
    anim->Play("Idle");
    anim->SetTrigger("open");
    anim->ResetTrigger("open");
    world.Frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsEvenTheCurrentState) {
    Animator* anim = Make({"Started"});
    AnimationClip start("Start", 1, true);
    start.Event(0, "Started");
    anim->AddState("Hidden", AnimationClip("Hidden")).AddState("Start", start);
    anim->AddTransition(Animator::kAnyState, "start", "Start");
    world.Frame();
    anim->SetTrigger("start");
    // Twenty frames are a third of a second, well inside the 1 s loop, so the second "Started" can
    // come from the restart alone and not from a wrap. Without the restart the state time would be
    // 21 frames instead of one.
    world.Frames(20);
    anim->SetTrigger("start");
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Start");
    EXPECT_NEAR(anim->stateTime(), Time::kFrame, 1e-6f);
    EXPECT_EQ(rec->Count("Started"), 2);
}

// Each row plays the same clip at a different speed: however many events one frame crosses,
// each fires exactly once, in time order, and the next state's time-0 event follows.
TEST_F(AnimatorTest, EventsFireOnceEvenWhenAFrameStepsOverThem) {
    struct Row {
        float speed;
        // The 1 s clip takes 60 / speed frames, rounded up: 60 at speed 1, 6 at speed 10, and 1 at
        // speed 100, where one frame is worth about 1.67 s.
        int framesToEnd;  // frames until the clip has ended
    };
    for (Row r : {Row{1, 60}, Row{10, 6}, Row{100, 1}}) {
        SCOPED_TRACE("speed " + std::to_string(r.speed));
        World w;
        GameObject* obj = w.CreateObject("Star");
        auto* recorder = obj->AddComponent<Recorder>();
        for (const char* op : {"Begin", "A", "B", "C", "Next"})
            recorder->Listen(op);
        auto* anim = obj->AddComponent<Animator>();
        AnimationClip gold("Gold", 1);
        // The events are added out of time order on purpose; the expected list below is sorted by
        // time.
        gold.Event(0.9f, "C").Event(0.2f, "A").Event(0.5f, "B").Event(0, "Begin");
        AnimationClip after("After", 1);
        after.Event(0, "Next");
        anim->AddState("Gold", gold, "After").AddState("After", after);
        anim->speed = r.speed;

        // At speed 100 this runs no frames at all, and the checks then look at the entry state
        // before its first step.
        w.Frames(r.framesToEnd - 1);
        EXPECT_EQ(anim->currentState(), "Gold");
        EXPECT_EQ(recorder->Count("Next"), 0);
        // At speed 100 this one frame crosses all four of Gold's events, ends the clip and leaves
        // 100/60 - 1 = 0.667 s for After. At speeds 1 and 10 nothing is left over.
        w.Frame();
        EXPECT_EQ(anim->currentState(), "After");
        // What the frame had left after Gold's end went on into After.
        EXPECT_NEAR(anim->stateTime(), r.framesToEnd * Time::kFrame * r.speed - 1, 1e-4f);
        // Enough frames to run past the end of After as well: neither clip loops, so an event that
        // fired twice would show up as an extra entry in `calls`.
        w.Frames(200);
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Begin", "A", "B", "C", "Next"}));
    }
}

TEST_F(AnimatorTest, EventFiresOnTheFrameThatReachesItsTime) {
    Animator* anim = Make({"Begin", "Half"});
    AnimationClip clip("Clip", 1);
    clip.Event(0, "Begin").Event(0.5f, "Half");
    anim->AddState("Clip", clip);
    world.Frame();
    EXPECT_EQ(rec->Count("Begin"), 1);  // time 0: as the state is entered
    world.Frames(28);                   // 29 frames: 0.483 s
    EXPECT_EQ(rec->Count("Half"), 0);
    world.Frame();  // 30 frames: 0.5 s
    EXPECT_EQ(rec->Count("Half"), 1);
    // By now 90 frames, 1.5 s, have gone by. The clip ended at 1 s and does not loop, so holding
    // its last frame must not fire the events again.
    world.Frames(60);
    EXPECT_EQ(rec->Count("Half"), 1);
    EXPECT_EQ(rec->Count("Begin"), 1);
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsOncePerLoop) {
    struct Row {
        float speed;
        int frames;
        int ticks, wraps;  // events at 0.25 s and at 0 of a 0.5 s loop
        // Loops played so far, not wrapped back to 0..1: 60 frames are 1 s, which is 2 loops of
        // 0.5 s.
        float normalized;
    };
    // Entering the state counts as the first wrap. In 60 frames the wraps are at 0, 0.5 and 1 s
    // and the ticks at 0.25 and 0.75 s. At speed 78 the ticks are at 0.25, 0.75 and 1.25 s, the
    // wraps again at 0, 0.5 and 1 s, and 1.3 / 0.5 gives 2.6.
    const std::vector<Row> rows = {
        {1, 14, 0, 1, 14 / 30.f},
        {1, 15, 1, 1, 0.5f},
        {1, 60, 2, 3, 2},
        {78, 1, 3, 3, 2.6f},  // one frame of 1.3 s: three ticks, two wraps
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("speed " + std::to_string(r.speed) + ", frames " + std::to_string(r.frames));
        World w;
        GameObject* obj = w.CreateObject("Spinner");
        auto* recorder = obj->AddComponent<Recorder>();
        recorder->Listen("Tick");
        recorder->Listen("Wrap");
        auto* anim = obj->AddComponent<Animator>();
        AnimationClip spin("Spin", 0.5f, true);
        spin.Event(0.25f, "Tick").Event(0, "Wrap");
        anim->AddState("Spin", spin);
        anim->speed = r.speed;
        w.Frames(r.frames);
        EXPECT_EQ(recorder->Count("Tick"), r.ticks);
        EXPECT_EQ(recorder->Count("Wrap"), r.wraps);
        EXPECT_NEAR(anim->normalizedTime(), r.normalized, 1e-4f);
    }
}

TEST_F(AnimatorTest, TimeScaleDrivesNormalAnimatorsButNotUnscaledOnes) {
    struct Row {
        float timeScale;
        float normalTime;  // after 30 frames; the unscaled animator is always at 0.5 s
    };
    for (Row r : {Row{0, 0}, Row{0.5f, 0.25f}, Row{1, 0.5f}}) {
        SCOPED_TRACE("time scale " + std::to_string(r.timeScale));
        World w;
        w.SetTimeScale(r.timeScale);
        AnimationClip rise("Rise", 1);
        // The empty path animates the animator's own object. Its height is 100 times the clip time
        // in seconds, so the position checks show that the pose follows the clock and not just
        // that the clock is right.
        rise.Position("", {{0, {0, 0}}, {1, {0, 100}}});
        GameObject* game = w.CreateObject("Game");
        GameObject* menu = w.CreateObject("Menu");
        auto* normal = game->AddComponent<Animator>();
        auto* unscaled = menu->AddComponent<Animator>();
        normal->AddState("Rise", rise);
        unscaled->AddState("Rise", rise);
        unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
        w.Frames(30);
        EXPECT_NEAR(normal->stateTime(), r.normalTime, 1e-5f);
        EXPECT_NEAR(game->transform().localPosition().y, 100 * r.normalTime, 1e-3f);
        EXPECT_NEAR(unscaled->stateTime(), 0.5f, 1e-5f);
        EXPECT_NEAR(menu->transform().localPosition().y, 50, 1e-3f);
    }
}

TEST_F(AnimatorTest, EndedClipGoesToItsNextStateOrHoldsItsLastFrame) {
    Animator* anim = Make({});
    AnimationClip drop("Drop", 0.5f);
    drop.Position("", {{0, {0, 0}}, {0.5f, {0, -100}}});
    AnimationClip land("Land", 0.5f);
    land.Scale("", {{0, {2, 2}}, {0.5f, {1, 1}}});
    // Drop names Land as its next state, while Land names none and therefore stays on its last
    // frame.
    anim->AddState("Drop", drop, "Land").AddState("Land", land);
    Transform& t = anim->transform();

    world.Frames(30);
    EXPECT_EQ(anim->currentState(), "Land");  // 0.5 s: Drop has ended exactly
    world.Frames(1);
    EXPECT_EQ(anim->currentState(), "Land");
    EXPECT_NEAR(anim->stateTime(), Time::kFrame, 1e-5f);  // the step's leftover time carries on
    // The scale falls from 2 to 1 in 0.5 s, that is by 2 per second, so one frame into Land it is
    // 2 - 2/60, about 1.967.
    EXPECT_NEAR(t.localScale().x, 2 - 2 * Time::kFrame, 1e-4f);

    world.Frames(100);
    EXPECT_EQ(anim->currentState(), "Land");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1);
    // A value written from outside lasts until the next step: the ended clip goes on applying its
    // last key, which puts the scale back to 1.
    t.SetLocalScale({5, 5, 1});
    world.Frame();
    EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));       // the last frame holds
    EXPECT_NEAR(t.localPosition().y, -100, 1e-4f);  // Drop's last pose, no longer animated
}

TEST_F(AnimatorTest, OperationIsCalledOnTheFirstBehaviourThatHasIt) {
    GameObject* obj = world.CreateObject("Star");
    auto* none = obj->AddComponent<Recorder>();
    auto* first = obj->AddComponent<Recorder>();
    auto* second = obj->AddComponent<Recorder>();
    // This recorder comes first on the object but lacks "GoldStar", so the search has to pass over
    // it and then stop at `first`, before reaching `second`.
    none->Listen("Other");
    first->Listen("GoldStar");
    second->Listen("GoldStar");
    AnimationClip gold("Gold", 1);
    gold.Event(0.1f, "GoldStar");
    obj->AddComponent<Animator>()->AddState("Gold", gold);
    world.Frames(10);
    EXPECT_EQ(first->Count("GoldStar"), 1);
    EXPECT_EQ(second->Count("GoldStar"), 0);
    EXPECT_TRUE(none->calls.empty());
}

TEST_F(AnimatorTest, OperationNobodyHasLogsOneLine) {
    Log::Capture log;
    Animator* anim = Make({"Known"});
    AnimationClip twinkle("Twinkle", 0.25f, true);
    // The unknown operation comes due in all four loops yet is reported once, and it does not keep
    // the later "Known" event of the same loop from firing.
    twinkle.Event(0.1f, "StarTwo").Event(0.2f, "Known");
    anim->AddState("Twinkle", twinkle);
    world.Frames(60);  // four loops
    EXPECT_EQ(rec->Count("Known"), 4);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Animator on \"Anim\": no behaviour has the operation \"StarTwo\"");
}

TEST_F(AnimatorTest, OperationThatSwitchesStateEndsThePass) {
    Animator* anim = nullptr;
    anim = Make({"Late", "Other"});
    // Registered after Make because it needs a follow-up action, which Make's list cannot carry.
    // The lambda holds `anim` by reference and reads it when the event fires.
    rec->Listen("Jump", [&] { anim->Play("Other"); });
    AnimationClip jump("Jump", 1);
    jump.Event(0.5f, "Jump").Event(0.7f, "Late");
    AnimationClip other("Other", 1);
    other.Event(0, "Other");
    anim->AddState("Jump", jump).AddState("Other", other);
    // The frame is worth 1 s and would cross both 0.5 s and 0.7 s. The switch at 0.5 s discards
    // the rest of the pass, so "Late" is dropped and Other gets none of the remaining time.
    anim->speed = 60;  // one frame covers the whole clip

    world.Frame();
    EXPECT_EQ(anim->currentState(), "Other");
    EXPECT_EQ(rec->calls, std::vector<std::string>{"Jump"});
    world.Frame();  // Other's time-0 event fires as its first step begins
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Jump", "Other"}));
    EXPECT_EQ(rec->Count("Late"), 0);
}

TEST_F(AnimatorTest, HiddenAnimatorDoesNotAdvanceAndStartsOverWhenShown) {
    GameObject* panel = world.CreateObject("Panel");
    Animator* anim = Make({"Begin", "Mid"}, &panel->transform());
    AnimationClip show("Show", 1);
    show.Event(0, "Begin").Event(0.5f, "Mid").Position("", {{0, {0, 0}}, {1, {0, 60}}});
    anim->AddState("Show", show).AddState("Shut", AnimationClip("Shut", 1));
    anim->AddTransition(Animator::kAnyState, "shut", "Shut");

    // Twenty frames are 0.333 s, which puts the object at 60 * 0.333 = 20. The 60 hidden frames
    // that follow would carry the clip past "Mid" at 0.5 s if it still advanced.
    world.Frames(20);
    float before = anim->stateTime();
    panel->SetActive(false);
    anim->SetTrigger("shut");  // set while hidden: kept for when it is shown
    world.Frames(60);
    EXPECT_FLOAT_EQ(anim->stateTime(), before);
    EXPECT_EQ(rec->Count("Mid"), 0);
    EXPECT_NEAR(anim->transform().localPosition().y, 20, 1e-3f);

    panel->SetActive(true);
    world.Frame();
    // Shown again: back in the entry state; the trigger set while hidden still applies.
    EXPECT_EQ(anim->currentState(), "Shut");
    // The first frame after showing enters Show again, firing "Begin" a second time, and takes the
    // waiting trigger to Shut in the same step.
    EXPECT_EQ(rec->Count("Begin"), 2);

    // The reverse order of the case above: this trigger is set while the animator is still
    // visible, so hiding clears it. Play and the showing both start Show over, but no frame runs
    // between them, so "Begin" fires just once more.
    anim->Play("Show");
    anim->SetTrigger("shut");
    panel->SetActive(false);  // hiding drops this trigger
    panel->SetActive(true);
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Show");
    EXPECT_NEAR(anim->stateTime(), Time::kFrame, 1e-6f);
    EXPECT_EQ(rec->Count("Begin"), 3);
}

TEST_F(AnimatorTest, AnimatorMadeUnderAHiddenParentWaitsUntilShown) {
    GameObject* panel = world.CreateObject("Panel");
    panel->SetActive(false);
    Animator* anim = Make({"Begin"}, &panel->transform());
    AnimationClip clip("Clip", 1);
    clip.Event(0, "Begin");
    anim->AddState("Clip", clip);
    world.Frames(10);
    EXPECT_EQ(rec->Count("Begin"), 0);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0);
    panel->SetActive(true);
    // The ten hidden frames count for nothing: the clock starts at 0 when the panel is shown, and
    // three frames later it stands at exactly three steps.
    world.Frames(3);
    EXPECT_EQ(rec->Count("Begin"), 1);
    EXPECT_NEAR(anim->stateTime(), 3 * Time::kFrame, 1e-6f);
    ASSERT_NE(world.Service<Animators>(), nullptr);
    // Being made hidden and shown later must leave the animator registered once, or it would be
    // stepped twice in a frame.
    EXPECT_EQ(world.Service<Animators>()->count(), 1u);
}

TEST_F(AnimatorTest, UnknownStateLogsOnceAndChangesNothing) {
    Log::Capture log;
    Animator* anim = Make({});
    anim->AddState("Idle", AnimationClip("Idle", 1, true));
    // The target has no state behind it. Play and the trigger both run into the same missing name
    // below, and the two attempts share one log line.
    anim->AddTransition("Idle", "go", "Nowhere");
    world.Frames(2);
    anim->Play("Nowhere");
    anim->SetTrigger("go");
    world.Frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
    // Two frames before and two after the failed switches: Idle's clock runs on to four steps, so
    // a refused switch does not restart the current state.
    EXPECT_NEAR(anim->stateTime(), 4 * Time::kFrame, 1e-5f);
    EXPECT_EQ(log.Count("Animator on \"Anim\" has no state \"Nowhere\""), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace zv
