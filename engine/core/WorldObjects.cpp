// The scene graph: creating objects, the tag index, finding, keeping across scenes.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace zv {

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, name));
    GameObject* raw = obj.get();
    // Serials rise in creation order, which is what TagChanged sorts by. Appending the newest
    // object to its tag list below therefore keeps that list sorted.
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

// Expects obj->tag_ to hold the new tag already; oldTag tells which list to leave.
void World::TagChanged(GameObject* obj, const std::string& oldTag) {
    auto& from = tags_[oldTag];
    from.erase(std::remove(from.begin(), from.end(), obj), from.end());
    auto& to = tags_[obj->tag_];
    // Keep creation order so that "the first object with a tag" is stable.
    auto pos = std::upper_bound(to.begin(), to.end(), obj, [](GameObject* a, GameObject* b) {
        return a->serial_ < b->serial_;
    });
    // With serials 2, 5 and 9 in the list, an object with serial 7 goes in before 9.
    to.insert(pos, obj);
}

GameObject* World::FindWithTag(const std::string& tag) const {
    // find adds no entry for an unknown tag, as operator[] would, and also works in a const
    // method.
    auto it = tags_.find(tag);
    if (it == tags_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    // The result is a copy, so the caller may retag or destroy objects while walking it.
    std::vector<GameObject*> out;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

GameObject* World::FindByName(const std::string& name) const {
    // objects_ is in creation order, so among active objects sharing a name the oldest is
    // returned.
    for (auto& o : objects_)
        if (o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

void World::KeepAcrossScenes(GameObject* obj) {
    if (!obj) return;
    if (obj->transform().parent()) {
        Log::Print("KeepAcrossScenes keeps root objects only: " + obj->name() + " has a parent");
        return;
    }
    // LoadSceneAtOnce reads this flag on roots alone; the children stay because their root is not
    // destroyed.
    obj->survivesLoad_ = true;
}

}  // namespace zv
