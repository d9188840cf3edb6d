#include "engine/anim/Animators.h"

#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace zv {

Animators& Animators::Of(World& world) {
    if (auto* existing = world.Service<Animators>()) return *existing;
    // The hook owns the system, so it goes when the world drops its hooks, after every object
    // (and so every animator) has been taken apart.
    std::shared_ptr<Animators> system(new Animators(world));
    world.SetService(system.get());
    world.AddHook(Phase::Animation, [system] { system->Step(); });
    return *system;
}

void Animators::Add(Animator* animator) {
    if (!animator) return;
    for (const Ref<Animator>& r : animators_)
        if (r == animator) return;
    animators_.push_back(animator);
}

size_t Animators::count() const {
    return std::count_if(animators_.begin(), animators_.end(),
                         [](const Ref<Animator>& r) { return static_cast<bool>(r); });
}

void Animators::Step() {
    // Animators that wake during this pass (made by an animation event) start next frame.
    size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled() || a->gameObject()->destroyed()) continue;
        a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? world_.unscaledDeltaTime()
                                                                  : world_.deltaTime());
    }
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [](const Ref<Animator>& r) { return !r; }),
                     animators_.end());
}

}  // namespace zv
