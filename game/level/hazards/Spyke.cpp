/*
 * Hides a spike strip and disarms its collider while the goal cup is close beneath it. Start
 * measures both edge colliders once, and Update compares the two positions each frame using those
 * sizes.
 */
#include "game/level/hazards/Spyke.h"

#include <algorithm>
#include <limits>

#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/Drawable.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {

/// Half the width and height of an edge collider's box in world units.
Vec2 HalfExtents(const GameObject* obj) {
    const EdgeCollider2D* edge = obj ? obj->GetComponent<EdgeCollider2D>() : nullptr;
    if (!edge || edge->points().empty()) return {0, 0};
    float inf = std::numeric_limits<float>::infinity();
    Vec2 lo{inf, inf}, hi{-inf, -inf};
    for (Vec2 p : edge->points()) {
        // Measuring in world space takes the object's scale and rotation into account.
        Vec2 w = obj->transform().TransformPoint(p + edge->offset());
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return (hi - lo) * 0.5f;
}

}  // namespace

void Spyke::Start() {
    Vec2 s = HalfExtents(gameObject());
    spykeHalfWidth = s.x;
    spykeHalfHeight = s.y;
    Vec2 w = HalfExtents(win.get());
    winHalfWidth = w.x;
    winHalfHeight = w.y;
    if (auto* edge = gameObject()->GetComponent<EdgeCollider2D>()) edge->SetEnabled(false);
}

bool Spyke::Masked() const {
    if (!win) return false;
    // The sizes act as margins. With half heights of 0.5 and 1, the vertical test passes while the
    // spike is less than 1.5 + 3 = 4.5 above the cup; with half widths of 2 and 1, the centres
    // must be less than 1 + 1 = 2 apart.
    const Vec3 s = transform().position();
    const Vec3 c = win->transform().position();
    return s.y - 3 * spykeHalfHeight < c.y + 3 * winHalfHeight &&
           s.x + 0.5f * spykeHalfWidth > c.x - winHalfWidth &&
           s.x - 0.5f * spykeHalfWidth < c.x + winHalfWidth;
}

void Spyke::Update() {
    const bool masked = Masked();
    for (Graphic* g : gameObject()->GetComponents<Graphic>())
        g->SetEnabled(!masked);
    Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr;
    // Before play begins the collider keeps the disabled state that Start gave it, although the
    // graphics already follow the mask.
    if (g && g->playing)
        if (auto* edge = gameObject()->GetComponent<EdgeCollider2D>()) edge->SetEnabled(!masked);
}

}  // namespace zv
