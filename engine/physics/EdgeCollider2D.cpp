#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zv {

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    bool ok = points.size() >= 2;
    for (Vec2 p : points)
        ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
    if (!ok)
        Log::Print("EdgeCollider2D on " + gameObject()->name() +
                   ": needs two or more finite points; the collider has no shape");
    valid_ = ok;
    points_ = std::move(points);
    Rebuild();
}

void EdgeCollider2D::BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) {
    if (!valid_) return;
    // Two-sided segments, one fixture each: a ball meets the line from either side, which a
    // Box2D chain (one-sided in this version) would not allow.
    b2Vec2 prev{0, 0};
    bool havePrev = false;
    for (Vec2 p : points_) {
        const b2Vec2 cur{p.x * scale.x + offset.x, p.y * scale.y + offset.y};
        if (havePrev) {
            if ((cur - prev).LengthSquared() < b2_linearSlop * b2_linearSlop) continue;
            b2EdgeShape shape;
            shape.SetTwoSided(prev, cur);
            AddFixture(body, def, shape);
        }
        prev = cur;
        havePrev = true;
    }
}

}  // namespace zv
