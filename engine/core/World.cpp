// The world itself and its frame: the current world, the frame loop, the systems' hooks.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Time.h"

namespace zv {

namespace {
World* g_current = nullptr;
}  // namespace

World::World() : previous_(g_current) {
    g_current = this;
}

World::~World() {
    ClearAtOnce();
    if (g_current == this) g_current = previous_;
}

World* World::Current() {
    return g_current;
}

void World::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

void World::Frame() {
    Busy busy(*this, "a frame");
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
    if (!ZV_CHECK(hook, "AddHook needs a hook to run")) return 0;
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void World::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                                [id](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

}  // namespace zv
