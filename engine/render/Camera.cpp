/*
 * Picks the camera in use and converts between world units and the reference screen. Both point
 * conversions take their scale and centre from ViewHeight(), so they undo each other in x and y
 * and follow the same top inset.
 */
#include "engine/render/Camera.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zv {

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    static const std::string kTag = "MainCamera";
    // Asked for many times a frame: the usual answer, the first tagged object, needs no list.
    if (GameObject* first = w->FindWithTag(kTag))
        if (auto* c = first->GetComponent<Camera>(); c && c->enabled()) return c;
    for (GameObject* o : w->FindGameObjectsWithTag(kTag))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

namespace {
// The inset is held to half the screen, so the scale cannot reach zero. With an inset of 120 and
// orthographicSize 10, 1800 units remain: 90 per world unit instead of 96, centred at y = 900.
float ViewHeight(float topInset) {
    return Camera::kScreenHeight - Clamp(topInset, 0.f, Camera::kScreenHeight * 0.5f);
}
}  // namespace

float Camera::PixelsPerUnit(float orthographicSize, float topInset) {
    return ViewHeight(topInset) / (2.f * orthographicSize);
}

Vec2 Camera::ViewCenterOnScreen(float topInset) {
    return {kScreenWidth * 0.5f, ViewHeight(topInset) * 0.5f};
}

// The result lies at the camera's own z; a caller that needs another depth sets it afterwards.
Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec3 p = transform().position();
    const float unitsPerPixel = 1.f / pixelsPerUnit();
    const Vec2 c = viewCenterOnScreen();
    return {p.x + (screen.x - c.x) * unitsPerPixel, p.y + (screen.y - c.y) * unitsPerPixel, p.z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 p = transform().position();
    const float ppu = pixelsPerUnit();
    const Vec2 c = viewCenterOnScreen();
    return {(world.x - p.x) * ppu + c.x, (world.y - p.y) * ppu + c.y};
}

// The inset plays no part here: it shrinks the picture, not the world area shown.
Rect Camera::ViewRect() const {
    Vec3 p = transform().position();
    float hw = halfWidth();
    return {p.x - hw, p.y - orthographicSize, 2 * hw, 2 * orthographicSize};
}

}  // namespace zv
