// The destroy queue: marking objects and components, removing them at the frame's end, and
// clearing the whole world.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace zv {

namespace {
// Collects obj and everything below it into out, each parent before its children. It sets no flag
// itself; both callers set destroyed_ on the collected objects.
void MarkDestroyed(GameObject* obj, std::vector<GameObject*>& out) {
    out.push_back(obj);
    for (Transform* c : obj->transform().children())
        MarkDestroyed(c->gameObject(), out);
}
}  // namespace

void World::Clear() {
    if (busy_) {
        Log::Print(std::string("Clear refused during ") + busy_ +
                   ": call LoadScene, which replaces the scene at the frame's end (or Destroy, "
                   "which removes one object there)");
        return;
    }
    ClearAtOnce();
}

void World::ClearAtOnce() {
    Busy busy(*this, "Clear");
    std::vector<GameObject*> all;
    for (auto& o : objects_)
        all.push_back(o.get());
    // All flags are set before the first OnDestroy runs, so a hook that calls Destroy on one of
    // these objects returns at once instead of queueing it.
    for (GameObject* o : all)
        o->destroyed_ = true;
    for (GameObject* o : all)
        DestroyNow(o);
    // A coroutine frame lives until destroy() is called on its handle, so this comes before the
    // entries are dropped.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    // These lists refer to objects and components, so they are emptied while their targets still
    // exist.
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

void World::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    // A delayed object is not flagged yet: with time_ at 10 and a delay of 2 it is stored with 12
    // and lives on until ProcessDestroys finds it due.
    if (delay > 0) {
        timedDestroys_.push_back({time_ + delay, obj});
        return;
    }
    std::vector<GameObject*> subtree;
    MarkDestroyed(obj, subtree);
    // Flagging the whole subtree now turns a second Destroy on any part of it into a no-op. Only
    // the top object is queued, because ProcessDestroys collects the subtree again.
    for (GameObject* o : subtree)
        o->destroyed_ = true;
    destroyQueue_.push_back(obj);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    // No flag is set here, so the component keeps running until the queue is processed. Asked for
    // twice, it is queued twice, and the second entry is skipped there.
    componentDestroyQueue_.push_back(c);
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    // OnDisable runs before the flag is set, OnDestroy after it. A component whose Awake has not
    // run gets no OnDestroy.
    if (c->live_) SetLive(c, false);
    c->destroyed_ = true;
    if (c->awake_) c->OnDestroy();
}

void World::DestroyNow(GameObject* obj) {
    // The index and the size read on each pass stay valid if a hook adds a component to this
    // object, where an iterator might not.
    for (size_t i = 0; i < obj->components_.size(); ++i)
        DestroyComponentNow(obj->components_[i].get());
}

void World::ProcessDestroys() {
    if (!timedDestroys_.empty()) {
        std::vector<std::pair<double, Ref<GameObject>>> later;
        std::vector<GameObject*> due;
        for (auto& [when, ref] : timedDestroys_) {
            if (!ref) continue;
            // The margin absorbs rounding: a clock summed in doubles from ten steps of 0.1 reads
            // 0.9999999999999999 and still meets a due time of 1.0.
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
            // The subtree is collected afresh and flagged again, so children attached since the
            // Destroy call are taken down too.
            for (GameObject* o : subtree) {
                o->destroyed_ = true;
                DestroyNow(o);
            }
            deadObjects.push_back(root);
        }
    }

    // From here on, every list that points at the dead is purged before their memory is released.
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                     [](Behaviour* b) { return b->destroyed_; }),
                      behaviours_.end());
    // owner is tested first: ownerKey is a plain pointer and may be read only while the owner
    // still exists.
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
    // Only the top of each destroyed subtree is unlinked from its siblings; what hangs below goes
    // with it.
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
    // The survivors are put back, still in creation order, before any destructor runs, so objects_
    // holds no dead entry meanwhile.
    objects_.swap(keep);
    while (!dead.empty())
        dead.pop_back();
}

}  // namespace zv
