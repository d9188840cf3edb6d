#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zv {

namespace {
World* g_current = nullptr;

std::map<std::string, SceneBuilder>& SceneRegistry() {
    static std::map<std::string, SceneBuilder> r;
    return r;
}
std::map<std::string, PrefabBuilder>& PrefabRegistry() {
    static std::map<std::string, PrefabBuilder> r;
    return r;
}

void MarkDestroyed(GameObject* obj, std::vector<GameObject*>& out) {
    out.push_back(obj);
    for (Transform* c : obj->transform().children())
        MarkDestroyed(c->gameObject(), out);
}
}  // namespace

World::World() : previous_(g_current) {
    g_current = this;
}

World::~World() {
    Clear();
    if (g_current == this) g_current = previous_;
}

void World::Clear() {
    std::vector<GameObject*> all;
    for (auto& o : objects_)
        all.push_back(o.get());
    for (GameObject* o : all)
        o->destroyed_ = true;
    for (GameObject* o : all)
        DestroyNow(o);
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    behaviours_.clear();
    roots_.clear();
    needStart_.clear();
    pendingWake_.clear();
    destroyQueue_.clear();
    timedDestroys_.clear();
    componentDestroyQueue_.clear();
    for (auto& [tag, list] : tags_)
        list.clear();
    // Children before parents, so no destructor outlives the object above it.
    while (!objects_.empty())
        objects_.pop_back();
}

World* World::Current() {
    return g_current;
}

// ---------------------------------------------------------------- frame

void World::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

void World::Frame() {
    g_current = this;
    unscaledDeltaTime_ = Time::kFrame;
    deltaTime_ = Time::kFrame * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;

    RunStarts();  // behaviours made last frame start before any event reaches them
    RunPhase(Phase::Network);
    RunPhase(Phase::Input);
    RunPhase(Phase::Physics);
    RunUpdates();
    RunPhase(Phase::Late);
    StepRoutines();
    RunPhase(Phase::Animation);
    ProcessDestroys();
    ProcessSceneLoad();
    RunPhase(Phase::EndOfFrame);
}

void World::RunPhase(Phase p) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == p) {
            Hook h = hooks_[i].hook;  // a hook may add or remove hooks
            h();
        }
}

int World::AddHook(Phase phase, Hook hook) {
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void World::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                                [id](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

void World::RunStarts() {
    std::vector<Ref<Behaviour>> starts;
    starts.swap(needStart_);
    for (auto& r : starts) {
        Behaviour* b = r.get();
        if (!b || b->started_ || !b->live_ || b->gameObject_->destroyed_) continue;
        b->started_ = true;
        b->Start();
    }
}

void World::RunUpdates() {
    RunStarts();
    // Behaviours made during these updates wait for the next frame.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->live_ && !b->destroyed_ && !b->gameObject_->destroyed_)
            b->Update();
    }
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, name));
    GameObject* raw = obj.get();
    raw->serial_ = nextSerial_++;
    objects_.push_back(std::move(obj));
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
        raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else {
        roots_.push_back(&raw->transform_);
    }
    tags_[""].push_back(raw);
    return raw;
}

size_t World::objectCount() const {
    return objects_.size();
}

void World::TagChanged(GameObject* obj, const std::string& oldTag) {
    auto& from = tags_[oldTag];
    from.erase(std::remove(from.begin(), from.end(), obj), from.end());
    auto& to = tags_[obj->tag_];
    // Keep creation order so that "the first object with a tag" is stable.
    auto pos = std::upper_bound(to.begin(), to.end(), obj, [](GameObject* a, GameObject* b) {
        return a->serial_ < b->serial_;
    });
    to.insert(pos, obj);
}

GameObject* World::FindWithTag(const std::string& tag) const {
    auto it = tags_.find(tag);
    if (it == tags_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

GameObject* World::FindByName(const std::string& name) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

void World::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    if (delay > 0) {
        timedDestroys_.push_back({time_ + delay, obj});
        return;
    }
    std::vector<GameObject*> subtree;
    MarkDestroyed(obj, subtree);
    for (GameObject* o : subtree)
        o->destroyed_ = true;
    destroyQueue_.push_back(obj);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    componentDestroyQueue_.push_back(c);
}

void World::KeepAcrossScenes(GameObject* obj) {
    if (!obj) return;
    if (obj->transform().parent()) {
        Log::Print("KeepAcrossScenes keeps root objects only: " + obj->name() + " has a parent");
        return;
    }
    obj->survivesLoad_ = true;
}

// ---------------------------------------------------------------- lifecycle

void World::ComponentAdded(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours_.push_back(b);
    if (batchDepth_ > 0)
        pendingWake_.push_back(c);
    else
        Wake(c);
}

void World::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    pending.swap(pendingWake_);
    for (auto& r : pending)
        if (Component* c = r.get()) Wake(c);
}

void World::Wake(Component* c) {
    if (c->destroyed_ || !c->gameObject_->activeInHierarchy()) return;
    if (batchDepth_ > 0 && !c->awake_) {
        pendingWake_.push_back(c);
        return;
    }
    if (!c->awake_) {
        c->awake_ = true;
        c->Awake();
        if (c->destroyed_ || !c->gameObject_->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->live_) SetLive(c, true);
}

void World::SetLive(Component* c, bool live) {
    c->live_ = live;
    if (live) {
        c->OnEnable();
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->started_) needStart_.push_back(b);
    } else {
        c->OnDisable();
    }
}

void World::SendApplicationFocus(bool focused) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->live_ && !b->destroyed_) b->OnApplicationFocus(focused);
    }
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->live_) SetLive(c, false);
    c->destroyed_ = true;
    if (c->awake_) c->OnDestroy();
}

void World::DestroyNow(GameObject* obj) {
    for (size_t i = 0; i < obj->components_.size(); ++i)
        DestroyComponentNow(obj->components_[i].get());
}

void World::ProcessDestroys() {
    if (!timedDestroys_.empty()) {
        std::vector<std::pair<double, Ref<GameObject>>> later;
        std::vector<GameObject*> due;
        for (auto& [when, ref] : timedDestroys_) {
            if (!ref) continue;
            if (time_ + 1e-7 >= when)
                due.push_back(ref.get());
            else
                later.push_back({when, ref});
        }
        timedDestroys_.swap(later);
        for (GameObject* o : due)
            Destroy(o);
    }
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;

    // OnDestroy may destroy more: loop until the queues are empty.
    std::vector<Component*> deadComponents;
    std::vector<GameObject*> deadObjects;
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> cq;
        cq.swap(componentDestroyQueue_);
        for (auto& r : cq)
            if (Component* c = r.get(); c && !c->destroyed_) {
                DestroyComponentNow(c);
                deadComponents.push_back(c);
            }
        std::vector<Ref<GameObject>> oq;
        oq.swap(destroyQueue_);
        for (auto& r : oq) {
            GameObject* root = r.get();
            if (!root) continue;
            std::vector<GameObject*> subtree;
            MarkDestroyed(root, subtree);
            for (GameObject* o : subtree) {
                o->destroyed_ = true;
                DestroyNow(o);
            }
            deadObjects.push_back(root);
        }
    }

    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                     [](Behaviour* b) { return b->destroyed_; }),
                      behaviours_.end());
    for (auto& r : routines_)
        if (r.handle && (!r.owner || r.ownerKey->destroyed_)) {
            r.handle.destroy();
            r.handle = {};
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return !r.handle; }),
                    routines_.end());

    for (Component* c : deadComponents) {
        if (c->gameObject_->destroyed_) continue;  // goes with its object below
        auto& list = c->gameObject_->components_;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
            list.end());
    }
    for (GameObject* root : deadObjects) {
        Transform& t = root->transform_;
        auto& siblings = t.SiblingList();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
    }
    for (auto& [tag, list] : tags_)
        list.erase(
            std::remove_if(list.begin(), list.end(), [](GameObject* o) { return o->destroyed_; }),
            list.end());
    // Erase children before parents: reverse creation order keeps every parent alive while
    // the objects below it are taken apart.
    std::vector<std::unique_ptr<GameObject>> keep;
    keep.reserve(objects_.size());
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects_)
        (o->destroyed_ ? dead : keep).push_back(std::move(o));
    objects_.swap(keep);
    while (!dead.empty())
        dead.pop_back();
}

// ---------------------------------------------------------------- scenes and prefabs

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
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

int RegisterScene(const std::string& name, SceneBuilder builder) {
    World::RegisterScene(name, std::move(builder));
    return 0;
}

int RegisterPrefab(const std::string& path, PrefabBuilder builder) {
    World::RegisterPrefab(path, std::move(builder));
    return 0;
}

void World::LoadScene(const std::string& name) {
    pendingScene_ = name;
    hasPendingScene_ = true;
}

void World::ProcessSceneLoad() {
    if (!hasPendingScene_) return;
    hasPendingScene_ = false;
    LoadSceneNow(pendingScene_);
}

bool World::LoadSceneNow(const std::string& name) {
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) {
        Log::Print("Scene \"" + name + "\" has no builder; staying in \"" + activeScene_ + "\"");
        return false;
    }
    SceneBuilder builder = it->second;  // a builder may register scenes
    for (Transform* root : std::vector<Transform*>(roots_))
        if (!root->gameObject()->survivesLoad_) Destroy(root->gameObject());
    timedDestroys_.erase(
        std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                       [](auto& e) { return !e.second || !e.second->keptAcrossScenes(); }),
        timedDestroys_.end());
    ProcessDestroys();
    activeScene_ = name;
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
    EndBatch();
    return obj;
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h || !owner) {
        if (h) h.destroy();
        return;
    }
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    routines_.push_back({h, owner, owner});
}

void World::StopRoutines(Behaviour* owner) {
    for (auto& r : routines_)
        if (r.ownerKey == owner && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    compactPending_ = true;
}

void World::StepRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h) continue;
        Behaviour* owner = routines_[i].owner.get();
        if (!owner || owner->destroyed_) {
            h.destroy();
            routines_[i].handle = {};
            continue;
        }
        if (!owner->gameObject_->activeInHierarchy()) continue;  // paused while hidden
        auto& ready = h.promise().ready;
        if (ready && !ready()) continue;
        ready = nullptr;
        h.resume();
        // The vector may have grown while the routine ran; look the entry up again.
        if (h.done()) {
            for (auto& r : routines_)
                if (r.handle == h) r.handle = {};
            h.destroy();
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return !r.handle; }),
                    routines_.end());
    compactPending_ = false;
}

}  // namespace zv
