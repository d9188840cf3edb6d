/*
 * Keeps an object's effective active flag, its components and a per-class lookup cache in step,
 * and tells the world of changes. A flag change runs down the tree: an object whose effective flag
 * flips wakes or silences its components, then passes the flag to its children. The static calls
 * need a current world to exist.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace zv {

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {}

// Component destructors clear the lookup vectors, which are declared after components_ and would
// be destroyed before it without this loop.
GameObject::~GameObject() {
    destroyed_ = true;  // the components' destructors see that the whole object goes
    // Components go first, while the object they sit on is still whole.
    while (!components_.empty())
        components_.pop_back();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return World::Current()->CreateObject(name, parent);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return World::Current()->FindWithTag(tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    return World::Current()->FindGameObjectsWithTag(tag);
}

GameObject* GameObject::Find(const std::string& name) {
    return World::Current()->FindByName(name);
}

void GameObject::SetTag(const std::string& tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = tag;
    world_->TagChanged(this, old);
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    UpdateActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::UpdateActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Descendants depend on this flag alone, so an unchanged one ends the walk.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Indexed because a callback that attaches a component can reallocate the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (now)
            world_->Wake(c);
        else if (c->live_)
            world_->SetLive(c, false);
    }
    for (Transform* child : transform_.children())
        child->gameObject()->UpdateActive(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // The cache is emptied before the world hears of the component, so an Awake run from there can
    // find it.
    ComponentsChanged();
    transform_.TreeChanged();
    world_->ComponentAdded(raw);
}

GameObject::Matches GameObject::MatchesOf(const void* key, Cast cast) const {
    for (const Matches& m : lookups_)
        if (m.key == key) return m;
    // With 3 matches stored and 2 new ones, this becomes first 3, count 2. A miss is kept too,
    // with count 0.
    Matches m{key, static_cast<uint32_t>(matches_.size()), 0};
    for (const auto& c : components_)
        if (void* as = cast(c.get())) {
            matches_.push_back({c.get(), as});
            ++m.count;
        }
    lookups_.push_back(m);
    return m;
}

void GameObject::ComponentsChanged() {
    // Both go together, as the lookups index into matches_.
    lookups_.clear();
    matches_.clear();
}

bool GameObject::keptAcrossScenes() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (t->gameObject()->survivesLoad_) return true;
    return false;
}

}  // namespace zv
