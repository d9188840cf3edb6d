#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace zv {

class World;

/// A scene object: a name, a tag, an active flag, a transform and components.
class GameObject : public Trackable {
  public:
    /// Creates an object in the current world, under `parent` when given.
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);
    /// The first live, active object with `tag`, or null.
    static GameObject* FindWithTag(const std::string& tag);
    /// Every live, active object with `tag`, in creation order.
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    /// The first active root or descendant object named `name`.
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& tag);
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    /// Shows or hides this object and its subtree: a hidden object gets no updates, is not
    /// drawn and takes part in no contacts or pointer events.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    /// Adds a component. Outside a scene or prefab builder its Awake (and OnEnable) run at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// The first component of class T (or derived from it), or null. Looked up once per class
    /// until the object's components change, so a lookup every frame costs no cast.
    template <class T>
    T* GetComponent() const {
        const Matches m = MatchesOf(TypeKey<T>(), &CastTo<T>);
        for (uint32_t i = m.first; i < m.first + m.count; ++i)
            if (!matches_[i].component->destroyed_) return static_cast<T*>(matches_[i].cast);
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    /// Fills `out` (cleared first) with the components of class T, in order, without
    /// allocating once `out` has grown to size.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        const Matches m = MatchesOf(TypeKey<T>(), &CastTo<T>);
        for (uint32_t i = m.first; i < m.first + m.count; ++i)
            if (!matches_[i].component->destroyed_)
                out.push_back(static_cast<T*>(matches_[i].cast));
    }
    /// This object's component, or the first in its subtree (active ones unless `includeInactive`).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (includeInactive || ch->gameObject()->activeSelf())
                if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// True once Destroy has been called on this object or an ancestor.
    bool destroyed() const { return destroyed_; }
    bool keptAcrossScenes() const;

  private:
    friend class World;
    friend class Component;
    friend class Transform;
    GameObject(World* world, std::string name);
    void Attach(std::unique_ptr<Component> c);
    void UpdateActive(bool parentActive);

    // The component lookup cache: for each class asked for, the components that are one, in
    // order, destroyed ones included until they are freed (reads skip them). Any change to
    // the component list empties it.
    using Cast = void* (*)(Component*);
    struct Matches {
        const void* key;
        uint32_t first, count;
    };
    struct Match {
        Component* component;
        void* cast;  // the component as the class asked for
    };
    template <class T>
    static const void* TypeKey() {
        static char key;  // one per class: its address is the key
        return &key;
    }
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    Matches MatchesOf(const void* key, Cast cast) const;
    void ComponentsChanged();

    World* world_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool survivesLoad_ = false;
    uint64_t serial_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Matches> lookups_;
    mutable std::vector<Match> matches_;
};

}  // namespace zv
