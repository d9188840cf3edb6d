/*
 * Runs a world's particle systems from one late-phase hook. The world's service slot and the hook
 * get raw pointers, so the runner lives only as long as the shares that For hands out, and the
 * destructor takes back both.
 */
#include "engine/render/ParticleSystems.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace zv {

std::shared_ptr<ParticleSystems> ParticleSystems::For(World& world) {
    if (auto* s = world.Service<ParticleSystems>()) return s->shared_from_this();
    std::shared_ptr<ParticleSystems> s(new ParticleSystems(world));
    world.SetService<ParticleSystems>(s.get());
    ParticleSystems* raw = s.get();
    s->hook_ = world.AddHook(Phase::Late, [raw] { raw->Step(); });
    return s;
}

ParticleSystems::ParticleSystems(World& world) : world_(&world) {}

ParticleSystems::~ParticleSystems() {
    world_->RemoveHook(hook_);
    if (world_->Service<ParticleSystems>() == this) world_->SetService<ParticleSystems>(nullptr);
}

void ParticleSystems::Add(ParticleSystem* ps) {
    if (std::find(systems_.begin(), systems_.end(), ps) == systems_.end()) systems_.push_back(ps);
}

void ParticleSystems::Remove(ParticleSystem* ps) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), ps), systems_.end());
}

void ParticleSystems::Step() {
    float dt = world_->deltaTime();
    // The negated test also stops a NaN delta.
    if (!(dt > 0)) return;
    // The size is read again on each turn, so a system that Add appends during a Simulate is
    // reached in this same pass.
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i]->isActiveAndEnabled()) systems_[i]->Simulate(dt);
}

}  // namespace zv
