// The routines: started by a behaviour, stepped once a frame after the updates.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Check.h"

namespace zv {

void World::StartRoutine(Behaviour* owner, Routine routine) {
    // Release hands the coroutine over, so from here each path must either destroy the handle or
    // store it in routines_.
    Routine::Handle h = routine.Release();
    if (!ZV_CHECK(owner, "StartRoutine needs the behaviour that owns the routine") ||
        !ZV_CHECK(h, "StartRoutine was given an empty routine (started already, or moved from)")) {
        if (h) h.destroy();
        return;
    }
    // The first stretch runs right here, before StartRoutine returns. A routine that finishes
    // without suspending is freed and not listed.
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
            // Entries are emptied rather than erased, so the indices StepRoutines walks by stay
            // valid; it erases them at its end.
            r.handle.destroy();
            r.handle = {};
        }
    compactPending_ = true;
}

void World::StepRoutines() {
    // Routines started during this pass have already run their first stretch and wait for the next
    // frame.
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
        // A routine waiting on a condition is skipped until ready() returns true. The condition is
        // then cleared before resuming, so it cannot hold back the next wait.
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
