#include "engine/ui/Canvas.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace zv {

namespace {
// The view a missing camera stands for: half-height 10 at the origin.
constexpr float kDefaultUnitsPerScreenUnit = 20.f / Canvas::kHeight;
}  // namespace

Vec2 Canvas::ScreenToWorld(Vec2 screen) {
    if (Camera* cam = Camera::main()) return cam->ScreenToWorldPoint(screen).xy();
    return (screen - Vec2{kWidth * 0.5f, kHeight * 0.5f}) * kDefaultUnitsPerScreenUnit;
}

Vec2 Canvas::WorldToScreen(Vec2 world) {
    if (Camera* cam = Camera::main()) return cam->WorldToScreenPoint(world);
    return world / kDefaultUnitsPerScreenUnit + Vec2{kWidth * 0.5f, kHeight * 0.5f};
}

Vec2 Canvas::ScreenToCanvasPoint(Vec2 screen) const {
    return transform().InverseTransformPoint(ScreenToWorld(screen));
}

Vec2 Canvas::CanvasToScreenPoint(Vec2 local) const {
    return WorldToScreen(transform().TransformPoint(local));
}

void Canvas::FollowCamera() {
    Camera* cam = Camera::main();
    Vec2 at = cam ? cam->transform().position().xy() : Vec2{};
    float scale = cam ? 2.f * cam->orthographicSize / kHeight : kDefaultUnitsPerScreenUnit;
    if (cam && overlay) {
        // The whole screen as the camera maps it.
        scale = 1.f / cam->pixelsPerUnit();
        at = cam->ScreenToWorldPoint({kWidth * 0.5f, kHeight * 0.5f}).xy();
    }
    Transform& t = transform();
    t.SetLocalScale({scale, scale, 1});
    t.SetPosition({at.x, at.y, t.position().z});
}

Canvas* Canvas::Of(const GameObject* obj) {
    return obj ? obj->GetComponentInParent<Canvas>() : nullptr;
}

void Canvas::ArrangeRoots(World& world) {
    auto before = [](Transform* a, Transform* b) {
        Canvas* ca = a->gameObject()->GetComponent<Canvas>();
        Canvas* cb = b->gameObject()->GetComponent<Canvas>();
        if (!ca || !cb) return !ca && cb;
        return ca->sortingOrder < cb->sortingOrder;
    };
    // Almost every frame finds the roots in order already; a stable sort would keep them.
    const std::vector<Transform*>& roots = world.roots();
    if (std::is_sorted(roots.begin(), roots.end(), before)) return;
    std::vector<Transform*> order = roots;
    std::stable_sort(order.begin(), order.end(), before);
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->SetSiblingIndex(static_cast<int>(i));
}

void Canvas::Awake() {
    FollowCamera();
}

void Canvas::OnEnable() {
    hook_ = gameObject()->world().AddHook(Phase::Late, [this] { LateStep(); });
    FollowCamera();
}

void Canvas::OnDisable() {
    if (hook_) gameObject()->world().RemoveHook(hook_);
    hook_ = 0;
}

void Canvas::LateStep() {
    FollowCamera();
    if (!transform().parent()) ArrangeRoots(gameObject()->world());
    layout_.Layout(transform());
}

}  // namespace zv
