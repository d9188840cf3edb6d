/*
 * Supplies the disc of a collider: a new radius is stored and goes through Rebuild, which comes
 * back to BuildShapes with the current scale.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zv {

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0)
        Log::Print("CircleCollider2D on " + gameObject()->name() + ": radius " +
                   std::to_string(radius) + " is not a positive number; the collider has no shape");
    // A rebuild would end the disc's contacts, so an unchanged radius skips it.
    if (radius == radius_) return;
    radius_ = radius;
    Rebuild();
}

void CircleCollider2D::BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale,
                                   b2Vec2 offset) {
    // Radius 0.5 at scale (2, -3) gives 1.5.
    const float r = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
    // Scaled to nothing (an object that grows from zero): no shape until it has a size.
    if (!std::isfinite(r) || r < b2_linearSlop) return;
    b2CircleShape shape;
    shape.m_radius = r;
    shape.m_p = offset;
    AddFixture(body, def, shape);
}

}  // namespace zv
