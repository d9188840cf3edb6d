#include "game/level/play/Bumper.h"

#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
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
    if (!moving) return;
    AnnouncePlay({events::PlayAction::Kind::Press, e.position, gameObject()});
    SetScrolling(false);
    const Vec2 p = PointerWorld(e);
    const Vec3 at = transform().position();
    distanceX = p.x - at.x;
    distanceY = p.y - at.y;
}

void Bumper::OnPointerDrag(const PointerEventData& e) {
    if (!moving) return;
    AnnouncePlay({events::PlayAction::Kind::Drag, e.position, gameObject()});
    const Vec2 p = PointerWorld(e);
    newPosX = p.x - distanceX;
    newPosY = p.y - distanceY;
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
