/*
 * Converts points between screen, world and canvas space and keeps the canvas placed over the
 * camera's view. While enabled, a Late hook runs LateStep: the transform follows the camera first,
 * then a root canvas sorts the world's roots, then the rectangles below are laid out. Canvas
 * conversions go through that transform, so they are as current as the last FollowCamera.
 */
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
    // The screen centre (540, 960) maps to the origin and the top edge, y = 1920, to 960 * 20 /
    // 1920 = 10.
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
    // The orthographic size is half the view's height: 10 gives 2 * 10 / 1920, or 1/96 of a world
    // unit per canvas unit.
    float scale = cam ? 2.f * cam->orthographicSize / kHeight : kDefaultUnitsPerScreenUnit;
    if (cam && overlay) {
        // The whole screen as the camera maps it.
        scale = 1.f / cam->pixelsPerUnit();
        at = cam->ScreenToWorldPoint({kWidth * 0.5f, kHeight * 0.5f}).xy();
    }
    Transform& t = transform();
    t.SetLocalScale({scale, scale, 1});
    // The canvas keeps its own z; only x and y follow the camera.
    t.SetPosition({at.x, at.y, t.position().z});
}

Canvas* Canvas::Of(const GameObject* obj) {
    return obj ? obj->GetComponentInParent<Canvas>() : nullptr;
}

void Canvas::ArrangeRoots(World& world) {
    // Each root's canvas is looked up once, not at every comparison: this runs every frame.
    const std::vector<Transform*>& roots = world.roots();
    std::vector<std::pair<Transform*, const Canvas*>> keyed;
    keyed.reserve(roots.size());
    for (Transform* t : roots)
        keyed.emplace_back(t, t->gameObject()->GetComponent<Canvas>());
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // When just one root has a canvas, the one without goes first. Two without compare as
        // equal, so the stable sort keeps their order.
        if (!a.second || !b.second) return !a.second && b.second;
        return a.second->sortingOrder < b.second->sortingOrder;
    });
    std::vector<Transform*> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed)
        order.push_back(k.first);
    // Roots already in order are left untouched. Otherwise they are placed from index 0 up, read
    // from a separate list that the moves do not disturb.
    if (order == roots) return;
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
    // Zero stands for no hook. The hook captures this, so it must not outlive the enabled state.
    if (hook_) gameObject()->world().RemoveHook(hook_);
    hook_ = 0;
}

void Canvas::LateStep() {
    FollowCamera();
    if (!transform().parent()) ArrangeRoots(gameObject()->world());
    RectTransform::LayoutTree(transform());
}

}  // namespace zv
