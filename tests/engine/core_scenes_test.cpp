// Scenes, surviving objects and prefabs.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace zv;

namespace {

// Registers two small scenes and a prefab by name, then checks what a scene change removes, what
// it keeps and how a prefab is placed. LoadScene only asks for a change, which w.Frame() carries
// out at its end, while LoadSceneNow switches at once. This counter records OnDestroy calls across
// worlds, so a test that reads it must reset it first.
int g_destroyed = 0;
struct Counted : Behaviour {
    void OnDestroy() override { ++g_destroyed; }
};

// Registration is static and needs no World, so the tests call this before they construct one.
void RegisterTestScenes() {
    World::RegisterScene("SceneA", [](World& w) {
        GameObject* cam = w.CreateObject("camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Counted>();
        w.CreateObject("a-only");
    });
    World::RegisterScene("SceneB", [](World& w) { w.CreateObject("b-only"); });
    World::RegisterPrefab("Prefabs/Spark", [](World& w) {
        GameObject* root = w.CreateObject("Spark");
        root->SetTag("fire");
        w.CreateObject("glow", &root->transform())->transform().SetLocalPosition({1, 0, 0});
        root->AddComponent<Counted>();
        return root;
    });
}

TEST(Scenes, LoadAtTheFrameEndKeepingSurvivors) {
    RegisterTestScenes();
    g_destroyed = 0;
    World w;
    ASSERT_TRUE(w.LoadSceneNow("SceneA"));
    GameObject* manager = w.CreateObject("manager");
    w.KeepAcrossScenes(manager);
    // A weak handle would read null had the manager been destroyed, where the plain pointer would
    // dangle.
    Ref<GameObject> keep = manager;

    w.LoadScene("SceneB");
    EXPECT_EQ(w.activeSceneName(), "SceneA");  // not before the frame ends
    EXPECT_NE(w.FindByName("a-only"), nullptr);
    w.Frame();
    EXPECT_EQ(w.activeSceneName(), "SceneB");
    EXPECT_EQ(w.FindByName("a-only"), nullptr);
    EXPECT_NE(w.FindByName("b-only"), nullptr);
    EXPECT_TRUE(keep);
    // Only SceneA's camera carries Counted, so one call means it was taken down exactly once.
    EXPECT_EQ(g_destroyed, 1);

    // Reloading the active scene builds it afresh.
    w.LoadScene(w.activeSceneName());
    w.Frame();
    // Had the reload left the old b-only in place, there would be three.
    EXPECT_EQ(w.FindGameObjectsWithTag("").size(), 2u);  // manager + b-only
}

TEST(Scenes, AnUnknownNameLogsAndKeepsTheCurrentScene) {
    RegisterTestScenes();
    World w;
    w.LoadSceneNow("SceneA");
    Log::Capture log;
    w.LoadScene("Level51");
    w.Frame();
    EXPECT_EQ(w.activeSceneName(), "SceneA");
    EXPECT_NE(w.FindByName("a-only"), nullptr);
    EXPECT_TRUE(log.Contains("Level51"));
}

TEST(Scenes, PrefabsInstantiateByPathAndMissingOnesAreNull) {
    RegisterTestScenes();
    World w;
    GameObject* parent = w.CreateObject("parent");
    parent->transform().SetLocalPosition({0, 5, 0});
    GameObject* spark =
        w.Instantiate("Prefabs/Spark", {2, 3, 0}, Quaternion::Identity(), &parent->transform());
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform().parent(), &parent->transform());
    // The position passed in is a world position: under a parent at y 5 the spark still stands at
    // y 3, not 8.
    EXPECT_NEAR(spark->transform().position().y, 3, 1e-5);
    // The glow sits 1 to the right of its root: 2 + 1 = 3.
    EXPECT_NEAR(spark->transform().Find("glow")->position().x, 3, 1e-5);
    EXPECT_EQ(GameObject::FindWithTag("fire"), spark);
    // The prefab's components are already awake when Instantiate returns, with no frame needed in
    // between.
    EXPECT_TRUE(spark->GetComponent<Counted>()->awake());

    Log::Capture log;
    EXPECT_EQ(w.Instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Prefabs/Nothing"));
}

TEST(Scenes, KeepAcrossScenesOnAChildIsRefusedWithAReason) {
    World w;
    GameObject* root = w.CreateObject("root");
    GameObject* child = w.CreateObject("child", &root->transform());
    Log::Capture log;
    w.KeepAcrossScenes(child);
    EXPECT_FALSE(child->keptAcrossScenes());
    EXPECT_TRUE(log.Contains("root objects"));
}

}  // namespace
