/*
 * Supplies the box polygon of a collider: a new size is stored and goes through Rebuild, which
 * comes back to BuildShapes with the current scale.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zv {

void BoxCollider2D::SetSize(Vec2 size) {
    // A bad size is logged but still stored, so the rebuild drops the old shape.
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0)
        Log::Print("BoxCollider2D on " + gameObject()->name() + ": size " + std::to_string(size.x) +
                   " x " + std::to_string(size.y) + " is not positive; the collider has no shape");
    if (size == size_) return;
    size_ = size;
    Rebuild();
}

void BoxCollider2D::BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) {
    // A mirrored object has a negative scale: width 2 at scale -3 gives a half-width of 3.
    const float hx = 0.5f * size_.x * std::fabs(scale.x);
    const float hy = 0.5f * size_.y * std::fabs(scale.y);
    // Box2D cannot weigh a polygon without area; a box scaled to nothing has no shape.
    if (!std::isfinite(hx) || !std::isfinite(hy) || hx < 0.5f * b2_linearSlop ||
        hy < 0.5f * b2_linearSlop)
        return;
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, offset, 0);
    AddFixture(body, def, shape);
}

}  // namespace zv
