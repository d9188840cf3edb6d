#pragma once
#include <cstdint>

namespace zv {

/// Surface properties shared by any number of colliders. Changing a value reaches every
/// collider that uses the material at the next physics step.
class PhysicsMaterial2D {
  public:
    PhysicsMaterial2D() = default;
    PhysicsMaterial2D(float bounciness, float friction);

    /// Restitution: 0 keeps nothing of an impact's speed, 1 keeps all of it.
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);
    float friction() const { return friction_; }
    void SetFriction(float f);

    /// Grows with every change, so that colliders can tell that their fixtures are stale.
    uint32_t version() const { return version_; }

  private:
    float bounciness_ = 0;
    float friction_ = 0.4f;
    uint32_t version_ = 1;
};

}  // namespace zv
