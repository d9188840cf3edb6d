#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace zv {

class GameObject;
class Transform;
class World;
struct Collision2D;
struct PointerEventData;
class Routine;
class Behaviour;

/// Anything attached to a game object. Engine components (bodies, colliders, images) derive
/// from this; game classes derive from Behaviour.
class Component : public Trackable {
  public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    /// Whether the component itself is switched on (a collider, a behaviour...).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    /// Enabled, on an object that is active with all its parents.
    bool isActiveAndEnabled() const;
    bool awake() const { return awake_; }
    /// This component as a Behaviour, or null: what a cast would give, without one.
    virtual Behaviour* AsBehaviour() { return nullptr; }

    /// Called once when the component first lives on an active object: at creation, after a
    /// scene or prefab builder has set its fields, or at once from AddComponent at run time.
    virtual void Awake() {}
    /// Called when the component becomes enabled on an active object, after Awake.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Called when the component is removed, if it was ever awake.
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable has not
    bool destroyed_ = false;
};

/// A game behaviour: the per-frame and event callbacks, routines, and named operations that
/// animation events and controls call.
class Behaviour : public Component {
  public:
    Behaviour* AsBehaviour() final { return this; }
    /// Called once before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    /// Runs a routine owned by this behaviour: its first leg runs at once; it is ended when
    /// this behaviour is destroyed and pauses while this behaviour is inactive.
    void StartRoutine(Routine routine);
    /// Ends every routine this behaviour started.
    void StopAllRoutines();

    /// Names an operation that animation events (and scene wiring) can call by name.
    void RegisterOperation(const std::string& name, std::function<void()> op);
    /// Calls a named operation; false when this behaviour has none by that name.
    bool CallOperation(const std::string& name);

    bool started() const { return started_; }

  private:
    friend class World;
    bool started_ = false;
    std::unordered_map<std::string, std::function<void()>> operations_;
};

}  // namespace zv
