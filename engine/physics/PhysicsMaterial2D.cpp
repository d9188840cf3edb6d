/*
 * Holds the two surface numbers and a version that rises with each setter call, which is how
 * Collider2D::CheckMaterial notices a change.
 */
#include "engine/physics/PhysicsMaterial2D.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace zv {

namespace {
// Box2D takes any restitution, but a negative one or a NaN breaks the solver.
float Checked(const char* what, float v, float fallback) {
    if (std::isfinite(v) && v >= 0) return v;
    Log::Print(std::string("PhysicsMaterial2D: ") + what + " " + std::to_string(v) +
               " is not a non-negative number; using " + std::to_string(fallback));
    return fallback;
}
}  // namespace

PhysicsMaterial2D::PhysicsMaterial2D(float bounciness, float friction)
    : bounciness_(Checked("bounciness", bounciness, 0)),
      friction_(Checked("friction", friction, 0.4f)) {}

void PhysicsMaterial2D::SetBounciness(float b) {
    // The fallback is the present value, so SetBounciness(-1) on a material at 0.5 keeps 0.5; the
    // version still rises.
    bounciness_ = Checked("bounciness", b, bounciness_);
    ++version_;
}

void PhysicsMaterial2D::SetFriction(float f) {
    friction_ = Checked("friction", f, friction_);
    ++version_;
}

}  // namespace zv
