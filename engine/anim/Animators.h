#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace zv {

class Animator;
class World;

/// The world's animator system: steps every awake animator once per frame at Phase::Animation,
/// in the order they woke. It is made by the first animator that wakes (or by Of), published as
/// a world service, and lives as long as its world.
class Animators {
  public:
    /// The system of `world`, made and hooked into its frame on first use.
    static Animators& Of(World& world);

    Animators(const Animators&) = delete;
    Animators& operator=(const Animators&) = delete;

    /// Steps `animator` from now on (Animator::Awake does this).
    void Add(Animator* animator);
    /// Animators still alive that this system steps.
    size_t count() const;

  private:
    explicit Animators(World& world) : world_(world) {}
    void Step();

    World& world_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace zv
