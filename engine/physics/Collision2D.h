#pragma once
#include "engine/core/Math.h"

namespace zv {

class GameObject;
class Collider2D;
class Rigidbody2D;

/// One side's view of a contact, as OnCollisionEnter2D / OnCollisionExit2D receive it. The
/// pointers are valid for the duration of the call only.
struct Collision2D {
    GameObject* gameObject = nullptr;     ///< the other object
    Collider2D* collider = nullptr;       ///< the other object's collider
    Collider2D* otherCollider = nullptr;  ///< this object's collider in the contact
    Rigidbody2D* rigidbody = nullptr;     ///< the other collider's rigid body, or null
    /// Where the contact began, in world units (the average of its manifold points). Zero on exit.
    Vec2 point;
    /// The other side's velocity minus this side's, at `point`, as the contact began: the speed
    /// of the impact. Zero on exit.
    Vec2 relativeVelocity;
};

}  // namespace zv
