#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zv {

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (GameObject* o : w->FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec3 p = transform().position();
    float unitsPerPixel = 2.f * orthographicSize / kScreenHeight;
    return {p.x + (screen.x - kScreenWidth * 0.5f) * unitsPerPixel,
            p.y + (screen.y - kScreenHeight * 0.5f) * unitsPerPixel, p.z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 p = transform().position();
    float pixelsPerUnit = kScreenHeight / (2.f * orthographicSize);
    return {(world.x - p.x) * pixelsPerUnit + kScreenWidth * 0.5f,
            (world.y - p.y) * pixelsPerUnit + kScreenHeight * 0.5f};
}

Rect Camera::ViewRect() const {
    Vec3 p = transform().position();
    float hw = halfWidth();
    return {p.x - hw, p.y - orthographicSize, 2 * hw, 2 * orthographicSize};
}

}  // namespace zv
