#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

class World;
class ParticleSystem;

/// Advances a world's particle systems once per frame at Phase::Late, in the order they woke,
/// by the frame's game time (so a time scale of 0 freezes them). The first particle system to
/// wake in a world installs it and publishes it as the world's service; every particle system
/// holds a share of it, and it unhooks itself when the last one is gone. So it needs no set-up:
/// a test that only makes a World gets it too.
class ParticleSystems : public std::enable_shared_from_this<ParticleSystems> {
  public:
    /// The world's particle system runner, made and hooked in if there is none yet.
    static std::shared_ptr<ParticleSystems> For(World& world);
    ~ParticleSystems();
    ParticleSystems(const ParticleSystems&) = delete;
    ParticleSystems& operator=(const ParticleSystems&) = delete;

    /// World acceleration that a particle's gravity modifier scales (units per second squared).
    Vec2 gravity{0, -9.81f};

    void Add(ParticleSystem* ps);
    void Remove(ParticleSystem* ps);
    /// Advances every active, enabled particle system by the world's delta time.
    void Step();
    size_t size() const { return systems_.size(); }

  private:
    explicit ParticleSystems(World& world);
    World* world_;
    int hook_ = 0;
    std::vector<ParticleSystem*> systems_;
};

}  // namespace zv
