/*
 * Bounds the rect's four world corners with an upright box, so a turned mask clips to more than
 * its own shape.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace zv {

Rect RectMask2D::WorldClipRect() const {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    // Without a rect the box is practically limitless.
    if (!rt) return {-1e9f, -1e9f, 2e9f, 2e9f};
    auto corners = rt->WorldCorners();
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace zv
