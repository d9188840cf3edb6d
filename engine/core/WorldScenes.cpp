// The scene and prefab registries, scene loads and prefab instances.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace zv {

namespace {
// A static inside a function is built on first use, so registrations made during static
// initialization work whatever order the files are initialized in.
std::map<std::string, SceneBuilder>& SceneRegistry() {
    static std::map<std::string, SceneBuilder> r;
    return r;
}
std::map<std::string, PrefabBuilder>& PrefabRegistry() {
    static std::map<std::string, PrefabBuilder> r;
    return r;
}
}  // namespace

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its earlier builder.
    SceneRegistry()[name] = std::move(builder);
}

bool World::HasScene(const std::string& name) {
    return SceneRegistry().count(name) > 0;
}

std::vector<std::string> World::SceneNames() {
    std::vector<std::string> out;
    for (auto& [name, b] : SceneRegistry())
        out.push_back(name);
    return out;
}

void World::RegisterPrefab(const std::string& path, PrefabBuilder builder) {
    PrefabRegistry()[path] = std::move(builder);
}

// Returns a value so that the call can initialize a namespace-scope variable; the 0 carries no
// information.
int RegisterScene(const std::string& name, SceneBuilder builder) {
    World::RegisterScene(name, std::move(builder));
    return 0;
}

int RegisterPrefab(const std::string& path, PrefabBuilder builder) {
    World::RegisterPrefab(path, std::move(builder));
    return 0;
}

void World::LoadScene(const std::string& name) {
    // Nothing is loaded yet. If LoadScene is called several times before ProcessSceneLoad, the
    // last name wins.
    pendingScene_ = name;
    hasPendingScene_ = true;
}

void World::ProcessSceneLoad() {
    if (!hasPendingScene_) return;
    // Cleared before the load, so a LoadScene call made by the new scene's builder stays pending
    // for the next ProcessSceneLoad.
    hasPendingScene_ = false;
    LoadSceneAtOnce(pendingScene_);
}

bool World::LoadSceneNow(const std::string& name) {
    if (busy_) {
        Log::Print("LoadSceneNow(\"" + name + "\") refused during " + busy_ +
                   ": call LoadScene(\"" + name + "\"), which loads it at the frame's end");
        return false;
    }
    return LoadSceneAtOnce(name);
}

bool World::LoadSceneAtOnce(const std::string& name) {
    // An unknown name returns before anything is destroyed, so the current scene stays whole.
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) {
        Log::Print("Scene \"" + name + "\" has no builder; staying in \"" + activeScene_ + "\"");
        return false;
    }
    SceneBuilder builder = it->second;  // a builder may register scenes
    Log::Flush();  // the lines of the scene being left are out before the next one is built
    Busy busy(*this, "a scene load");
    for (Transform* root : std::vector<Transform*>(roots_))
        if (!root->gameObject()->survivesLoad_) Destroy(root->gameObject());
    // Timers of objects that are leaving are dropped, while those of kept objects carry on into
    // the new scene.
    timedDestroys_.erase(
        std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                       [](auto& e) { return !e.second || !e.second->keptAcrossScenes(); }),
        timedDestroys_.end());
    // The old objects are gone and their OnDestroy hooks have run before activeScene_ changes and
    // the builder starts.
    ProcessDestroys();
    activeScene_ = name;
    // The batch holds back each Awake until the whole scene is built, so one object can find
    // another in Awake whatever the order of creation.
    BeginBatch();
    builder(*this);
    EndBatch();
    return true;
}

GameObject* World::Instantiate(const std::string& path, Transform* parent) {
    return InstantiateWith(path, parent, [](GameObject&) {});
}

GameObject* World::Instantiate(const std::string& path, Vec3 position, Quaternion rotation,
                               Transform* parent) {
    // The placing runs after the parent is set and before the batch ends, so Awake already sees
    // the final position and rotation.
    return InstantiateWith(path, parent, [&](GameObject& obj) {
        obj.transform().SetPosition(position);
        obj.transform().SetRotation(rotation);
    });
}

GameObject* World::InstantiateWith(const std::string& path, Transform* parent,
                                   const std::function<void(GameObject&)>& place) {
    auto it = PrefabRegistry().find(path);
    if (it == PrefabRegistry().end()) {
        Log::Print("Prefab \"" + path + "\" is not registered");
        return nullptr;
    }
    PrefabBuilder builder = it->second;
    // The prefab's objects wake at the batch's end, once they stand where they belong.
    BeginBatch();
    GameObject* obj = builder(*this);
    if (obj) {
        if (parent) obj->transform().SetParent(parent, false);
        place(*obj);
    }
    // Runs even when the builder returned null; otherwise batchDepth_ would stay raised and later
    // components would not wake. Inside an outer batch, such as a scene load, the returned object
    // has not woken yet.
    EndBatch();
    return obj;
}

}  // namespace zv
