#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

/// The points of a frame at which engine systems run, in frame order. The behaviours'
/// Start/Update calls sit between Physics and Late; routines run after Late.
enum class Phase {
    Network,    ///< HTTP answers delivered
    Input,      ///< pointer events routed
    Physics,    ///< one physics step, then contact events
    Late,       ///< after the behaviours: scroll views, layout, particles
    Animation,  ///< after the routines: animators
    EndOfFrame  ///< after destroys and scene loads: the preferences commit, audio
};

using SceneBuilder = std::function<void(World&)>;
using PrefabBuilder = std::function<GameObject*(World&)>;

/// The scene graph and the frame loop: every object, the behaviours in creation order, the
/// routines, deferred destroys and scene loads, the clock, and the engine systems hooked into
/// the frame's phases.
///
/// One frame (Frame), in this order:
///  1. the clock advances by 1/60 s of real time and by that times the time scale of game time;
///  2. Start of the behaviours made since the last frame, so that no event reaches a
///     behaviour before its Start;
///  3. Phase::Network: HTTP answers reach their callbacks and waiting routines;
///  4. Phase::Input: the queued pointer events are routed (OnPointerDown/Drag/Up, clicks);
///  5. Phase::Physics: one physics step of the frame's game time (none at time scale 0), then
///     the contact events (OnCollisionEnter2D/Exit2D);
///  6. Start of the behaviours made in 3 to 5, then Update of every started, enabled behaviour
///     on an active object, in creation order (one made during the updates waits for the next
///     frame);
///  7. Phase::Late: scroll views, layout, particles;
///  8. the routines, in the order they were started: each one whose wait is over runs on to
///     its next wait;
///  9. Phase::Animation: the animators, and their animation events;
/// 10. the destroys: timed ones that are due, then every queued one (OnDisable, OnDestroy),
///     whose memory goes at once;
/// 11. the pending scene load (LoadScene), if any;
/// 12. Phase::EndOfFrame: the preferences commit, audio.
/// Drawing happens between frames.
///
/// The lifecycle of a component:
///  - Awake runs once, when the component first lives on an active object: at once from
///    AddComponent, or, inside a batch (every scene and prefab builder runs in one), at the
///    batch's end, once the builder has set its fields. OnEnable follows whenever it becomes
///    enabled on an active object, OnDisable when it stops being so.
///  - Start runs once, before the first Update (steps 2 and 6).
///  - Destroy only marks: the object (its subtree with it) reads as destroyed at once, gets no
///    more Update, and stays findable until step 10, where OnDestroy runs (for components that
///    were ever awake) and the memory goes; weak handles (Ref) read null from then on.
///  - A routine ends with the behaviour that started it and pauses while that is inactive.
///  - Objects kept across scenes (KeepAcrossScenes) outlive every scene load; all others go in
///    step 11, before the new scene's builder runs.
///
/// What may not happen during a frame: LoadSceneNow and Clear take every object apart at once,
/// under the loops that walk them, so during a frame (and inside a scene load or Clear) they
/// are refused with a log line; LoadScene is the call to make there.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world in use (the last one made that is still alive).
    static World* Current();

    /// Removes every object at once (their OnDestroy runs), survivors included. Between frames
    /// only: during a frame it is refused with a log line (LoadScene replaces the scene there).
    void Clear();

    /// Runs one frame of 1/60 s real time (game time scaled by the time scale).
    void Frame();
    /// Runs `n` frames.
    void Frames(int n);

    // -- clock --
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long frameCount() const { return frameCount_; }

    // -- objects --
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    /// Marks an object and its subtree for removal at the end of the frame (or after `delay`
    /// seconds of game time).
    void Destroy(GameObject* obj, float delay = 0);
    /// Marks a component for removal at the end of the frame.
    void Destroy(Component* c);
    /// Keeps a root object (and its subtree) across scene loads.
    void KeepAcrossScenes(GameObject* obj);
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* FindByName(const std::string& name) const;
    /// The first component of class T on an active object, in creation order.
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o && o->activeInHierarchy())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && o->activeInHierarchy())
                for (T* t : o->GetComponents<T>())
                    out.push_back(t);
        return out;
    }
    const std::vector<Transform*>& roots() const { return roots_; }
    size_t objectCount() const;

    /// Components added while a batch is open wait for its end for their Awake, so that a
    /// builder can set their fields first. Scene and prefab builders run inside one.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // -- scenes and prefabs --
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    static std::vector<std::string> SceneNames();
    static void RegisterPrefab(const std::string& path, PrefabBuilder builder);
    /// Requests a scene; the load happens at the end of the frame. A name with no builder
    /// logs a line and the current scene stays.
    void LoadScene(const std::string& name);
    /// Loads a scene at once (start-up and tests); false when it has no builder. Between frames
    /// only: during a frame or a scene load it is refused (false, with a log line naming
    /// LoadScene, the call to make there).
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    /// Creates an instance of a registered prefab; null (with a log line) when none is there.
    GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
    GameObject* Instantiate(const std::string& path, Vec3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // -- routines --
    void StartRoutine(Behaviour* owner, Routine routine);
    void StopRoutines(Behaviour* owner);
    size_t routineCount() const { return routines_.size(); }

    // -- systems --
    using Hook = std::function<void()>;
    /// Runs `hook` at `phase` every frame; returns an id for RemoveHook.
    int AddHook(Phase phase, Hook hook);
    void RemoveHook(int id);
    /// Engine systems publish themselves here so that components can reach them.
    template <class T>
    void SetService(T* s) {
        if (s)
            services_[typeid(T)] = s;
        else
            services_.erase(typeid(T));
    }
    template <class T>
    T* Service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Sends OnApplicationFocus to every active behaviour.
    void SendApplicationFocus(bool focused);

    /// Every live behaviour in creation order (entries may be null until the frame's end).
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  private:
    // The parts live by job: World.cpp (the frame, hooks), WorldLifecycle.cpp (Awake to
    // Update), WorldObjects.cpp (creating, the tag index, finding), WorldDestroy.cpp (the
    // destroy queue, Clear), WorldScenes.cpp (the registries, scene loads, prefabs) and
    // WorldRoutines.cpp.
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void Register(GameObject* obj);
    void ComponentAdded(Component* c);
    void Wake(Component* c);
    void Activate(GameObject* obj);  // Awake/OnEnable of an object's components as needed
    void SetLive(Component* c, bool live);
    void RunStarts();
    void RunUpdates();
    void StepRoutines();
    void ProcessDestroys();
    void ProcessSceneLoad();
    bool LoadSceneAtOnce(const std::string& name);
    void ClearAtOnce();
    void DestroyNow(GameObject* obj);
    void DestroyComponentNow(Component* c);
    GameObject* InstantiateWith(const std::string& path, Transform* parent,
                                const std::function<void(GameObject&)>& place);
    void TagChanged(GameObject* obj, const std::string& oldTag);
    void RunPhase(Phase p);

    struct RoutineEntry {
        Routine::Handle handle;
        Ref<Behaviour> owner;
        Behaviour* ownerKey;
    };
    struct HookEntry {
        int id;
        Phase phase;
        Hook hook;
    };

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Ref<Behaviour>> needStart_;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    std::vector<Ref<Component>> pendingWake_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<std::pair<double, Ref<GameObject>>> timedDestroys_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<RoutineEntry> routines_;
    std::vector<HookEntry> hooks_;
    std::unordered_map<std::type_index, void*> services_;
    int nextHookId_ = 1;
    int batchDepth_ = 0;
    uint64_t nextSerial_ = 1;
    bool compactPending_ = false;
    std::string activeScene_;
    std::string pendingScene_;
    bool hasPendingScene_ = false;

    // What the world is in the middle of ("a frame", "a scene load", "Clear"), null when idle:
    // LoadSceneNow and Clear are refused then, since they would take objects apart under the
    // loops that walk them.
    const char* busy_ = nullptr;
    struct Busy {
        Busy(World& w, const char* what) : world(w), outer(w.busy_) { w.busy_ = what; }
        ~Busy() { world.busy_ = outer; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        World& world;
        const char* outer;
    };

    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0;
    long frameCount_ = 0;
    World* previous_ = nullptr;
};

/// Registers a scene builder from a static initialiser: `static int s = RegisterScene(...)`.
int RegisterScene(const std::string& name, SceneBuilder builder);
int RegisterPrefab(const std::string& path, PrefabBuilder builder);

}  // namespace zv
