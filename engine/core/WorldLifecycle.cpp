// The components' lifecycle: Awake, OnEnable/OnDisable, Start and Update.
#include "engine/core/World.h"

namespace zv {

void World::RunStarts() {
    std::vector<Ref<Behaviour>> starts;
    // Taking the list first means that behaviours enabled by a Start call wait for the next
    // RunStarts.
    starts.swap(needStart_);
    for (auto& r : starts) {
        Behaviour* b = r.get();
        // A behaviour that was switched off before its Start is dropped here but not lost: SetLive
        // queues it again when it next goes live.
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

void World::ComponentAdded(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours_.push_back(b);
    // Inside a batch the wake is put off until EndBatch, so Awake does not run on a half-built
    // object.
    if (batchDepth_ > 0)
        pendingWake_.push_back(c);
    else
        Wake(c);
}

void World::EndBatch() {
    // Only the outermost EndBatch wakes anything: a depth of 2 drops to 1 and returns, 1 drops to
    // 0 and goes on. An unmatched call does nothing.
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
        // Set before the call, so a nested Wake on the same component cannot run Awake twice.
        c->awake_ = true;
        c->Awake();
        // Awake may have destroyed the component or hidden its object, in which case OnEnable must
        // not follow.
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
        // started_ is not checked, so a live behaviour hears of focus changes even before its
        // Start.
        if (b && b->live_ && !b->destroyed_) b->OnApplicationFocus(focused);
    }
}

}  // namespace zv
