// The behaviour lifecycle, frame order, time and deferred destroys.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace zv;

namespace {

// Shared log that each Probe appends to in call order, so one comparison checks both which
// callbacks ran and their sequence. Tests clear it midway to look only at what follows.
std::vector<std::string> g_calls;

// Writes "<id>.<callback>" for each callback. The id is read when the callback runs, so a log line
// also shows whether the id had been set by then.
class Probe : public Behaviour {
  public:
    std::string id = "p";
    // Kept per probe, so it survives a cleared log and counts one object's updates alone.
    int updates = 0;
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override {
        ++updates;
        g_calls.push_back(id + ".Update");
    }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
    void OnApplicationFocus(bool f) override { g_calls.push_back(id + (f ? ".Focus" : ".Blur")); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    // The log is a global and would otherwise carry one test's calls into the next.
    void SetUp() override { g_calls.clear(); }
};

TEST_F(LifecycleTest, RunTimeAddComponentWakesAtOnceAndStartsBeforeTheFirstUpdate) {
    World w;
    GameObject* o = GameObject::Create("o");
    o->AddComponent<Probe>();
    // No frame has run yet, so both calls came from within AddComponent; Start waits for the first
    // frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    w.Frame();
    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update",
                                                 "p.Update"}));
    g_calls.clear();
    w.SendApplicationFocus(false);
    w.Destroy(o);
    w.Frame();  // destroyed objects get no more updates
    // The frame after Destroy adds no "p.Update".
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Blur", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(LifecycleTest, BuildersSetFieldsBeforeAwakeAndHiddenObjectsWaitToWake) {
    World w;
    World::RegisterScene("LifecycleScene", [](World& world) {
        GameObject* a = world.CreateObject("a");
        auto* pa = a->AddComponent<Probe>();
        // Had Awake run inside AddComponent, as it does at run time, the log would read "p.Awake"
        // instead of "a.Awake".
        pa->id = "a";  // set after AddComponent, before Awake
        GameObject* b = world.CreateObject("b");
        // Hidden before its Probe is added, so loading the scene logs nothing for b.
        b->SetActive(false);
        b->AddComponent<Probe>()->id = "b";
    });
    ASSERT_TRUE(w.LoadSceneNow("LifecycleScene"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_calls.clear();
    // Showing the hidden object wakes it; both start, in the order they went live, before
    // their first updates.
    w.roots()[1]->gameObject()->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    w.Frame();
    // No frame has run since the load, so a's Start is still pending and joins b's; both come
    // before either update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Awake", "b.OnEnable", "a.Start", "b.Start",
                                                 "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, HidingASubtreeStopsUpdatesAndShowingResumesThem) {
    World w;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    Probe* p = child->AddComponent<Probe>();
    w.Frame();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    w.Frames(3);
    // Still the one update from before hiding; the three hidden frames added none.
    EXPECT_EQ(p->updates, 1);
    parent->SetActive(true);
    w.Frame();
    EXPECT_EQ(p->updates, 2);
    // A disabled behaviour gets no updates either.
    p->SetEnabled(false);
    w.Frame();
    EXPECT_EQ(p->updates, 2);
    // One from hiding the parent, one from SetEnabled(false).
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.OnDisable"), 2);
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeOnly) {
    World w;
    w.Frames(60);
    EXPECT_NEAR(w.time(), 1.0, 1e-5);
    w.SetTimeScale(0);
    w.Frames(60);
    EXPECT_NEAR(w.time(), 1.0, 1e-5);
    // 60 frames at scale 1 plus 60 at scale 0: two real seconds, one game second.
    EXPECT_NEAR(w.unscaledTime(), 2.0, 1e-5);
    EXPECT_FLOAT_EQ(w.deltaTime(), 0);
    w.SetTimeScale(0.5f);
    w.Frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kFrame * 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::kFrame);
}

TEST_F(LifecycleTest, FramePhasesRunInTheDesignedOrder) {
    World w;
    std::vector<std::string> order;
    class Updater : public Behaviour {
      public:
        std::vector<std::string>* order;
        void Update() override { order->push_back("update"); }
    };
    GameObject::Create("u")->AddComponent<Updater>()->order = &order;
    // Hooks are added out of phase order, so the expected result cannot come from registration
    // order. Each hook copies its name because the list being looped over is a temporary.
    for (auto [phase, name] :
         std::vector<std::pair<Phase, std::string>>{{Phase::EndOfFrame, "end"},
                                                    {Phase::Animation, "anim"},
                                                    {Phase::Physics, "physics"},
                                                    {Phase::Input, "input"},
                                                    {Phase::Late, "late"},
                                                    {Phase::Network, "net"}})
        w.AddHook(phase, [&order, name = name] { order.push_back(name); });
    w.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"net", "input", "physics", "update", "late", "anim",
                                               "end"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    World w;
    GameObject* o = GameObject::Create("ball");
    // The Ref turns false once the object is gone, which a raw pointer could not show.
    Ref<GameObject> r = o;
    w.Destroy(o, 2.f);
    // At 60 frames a second, 2 s is 120 frames: 119 fall just short and the next one reaches it.
    w.Frames(119);
    EXPECT_TRUE(r);
    w.Frame();
    EXPECT_FALSE(r);
}

TEST_F(LifecycleTest, ComponentRemovedAtTheFrameEnd) {
    World w;
    GameObject* o = GameObject::Create("o");
    Probe* p = o->AddComponent<Probe>();
    w.Frame();
    w.Destroy(p);
    // Destroy only schedules the removal, so the component is still found until the frame has run.
    EXPECT_EQ(o->GetComponent<Probe>(), p);
    w.Frame();
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    o->AddComponent<Probe>();  // added again at run time
    EXPECT_NE(o->GetComponent<Probe>(), nullptr);
}

}  // namespace
