/*
 * Moves a bumper with the finger and reports press, drag and release through AnnouncePlay. A press
 * stores the grab offset that later drags subtract, so PressAt has to come before DragTo. Vertical
 * scrolling is switched off by the press and on again by the release, and all three do nothing
 * while moving is false.
 */
#include "game/level/play/Bumper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"

namespace zv {

namespace {

/// The pointer on the world plane, through the main camera.
Vec2 PointerWorld(const PointerEventData& e) {
    if (Camera* cam = Camera::main()) return cam->ScreenToWorldPoint(e.position).xy();
    return e.worldPosition.xy();
}

}  // namespace

void Bumper::Start() {
    World& w = gameObject()->world();
    scrollrect = w.FindWithTag(Constants::SCROLL_RECT_TAG);
    scrollContainer = w.FindWithTag(Constants::SCROLL_CONTAINER_TAG);
}

void Bumper::SetScrolling(bool on) {
    if (!scrollrect) return;
    if (auto* sr = scrollrect->GetComponent<ScrollRect>()) sr->vertical = on;
}

void Bumper::OnPointerDown(const PointerEventData& e) {
    PressAt(PointerWorld(e));
}

void Bumper::OnPointerDrag(const PointerEventData& e) {
    DragTo(PointerWorld(e));
}

void Bumper::PressAt(Vec2 p) {
    if (!moving) return;
    AnnouncePlay({events::PlayAction::Kind::Press, p, gameObject()});
    SetScrolling(false);
    const Vec3 at = transform().position();
    distanceX = p.x - at.x;
    distanceY = p.y - at.y;
}

void Bumper::DragTo(Vec2 p) {
    if (!moving) return;
    // Reports the raw point, before offset and limits, so a replay that feeds it to DragTo goes
    // through the same steps.
    AnnouncePlay({events::PlayAction::Kind::Drag, p, gameObject()});
    newPosX = p.x - distanceX;
    newPosY = p.y - distanceY;
    // The body is placed where the finger is, not pushed there, so a finger past the window's
    // edge would put it beyond the walls and out of reach for good: it stays whole in view.
    if (Camera* cam = Camera::main()) {
        // Stays 0 without a circle collider, and then only the bumper's centre is kept in view.
        float radius = 0;
        if (auto* circle = gameObject()->GetComponent<CircleCollider2D>()) {
            const Vec2 scale = transform().lossyScale();
            radius = circle->radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
        }
        const Rect view = cam->ViewRect();
        // Capped at half the view because std::clamp needs a lower bound no greater than the upper
        // one.
        const Vec2 inset{std::min(radius, view.width / 2), std::min(radius, view.height / 2)};
        newPosX = std::clamp(newPosX, view.min().x + inset.x, view.max().x - inset.x);
        // For a view from -5 to 5 and an inset of 0.5, a dragFloorY of -4 allows y from -3.5 to
        // 4.5; a dragFloorY of 7 is cut to 4, leaving just 4.5.
        const float floor =
            std::max(view.min().y, std::min(dragFloorY, view.max().y - 2 * inset.y));
        newPosY = std::clamp(newPosY, floor + inset.y, view.max().y - inset.y);
    }
    transform().SetPosition({newPosX, newPosY, 0});
}

void Bumper::OnPointerUp(const PointerEventData& /*e*/) {
    if (!moving) return;
    AnnouncePlay({events::PlayAction::Kind::Release, {}, gameObject()});
    SetScrolling(true);
}

void Bumper::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag(Constants::BALL_TAG))
        transform().SetLocalScale({1, 0.8f, 1});
}

void Bumper::OnCollisionExit2D(const Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag(Constants::BALL_TAG))
        transform().SetLocalScale({1, 1, 1});
}

}  // namespace zv
