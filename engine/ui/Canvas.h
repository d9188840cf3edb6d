#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace zv {

class World;

/// The screen canvas: lays the 1080 x 1920 reference screen over the main camera's view. Its
/// object sits at the camera's position with a local scale of one canvas unit per screen unit
/// (1/96 of a world unit with the usual camera), so objects under it take their sizes in canvas
/// units. It is the root rectangle of the RectTransforms under it, and each Late phase it
/// follows the camera and lays out its subtree.
///
/// Draw order is object order (roots in order, parents before children). A root canvas keeps
/// the roots in that order: roots without a canvas first, then the canvases by `sortingOrder`.
class Canvas : public Component {
  public:
    static constexpr float kWidth = 1080.f;
    static constexpr float kHeight = 1920.f;

    /// Canvases with a higher order are drawn (and hit) later, over the others.
    int sortingOrder = 0;
    /// Laid over the whole screen, the camera's top inset included (an advert), instead of over
    /// the camera's view.
    bool overlay = false;

    /// The canvas rectangle in its own local space: (-540, -960, 1080, 1920).
    static constexpr Rect rect() { return {-kWidth * 0.5f, -kHeight * 0.5f, kWidth, kHeight}; }

    /// A screen point (reference screen, origin bottom-left) in the canvas's local space.
    Vec2 ScreenToCanvasPoint(Vec2 screen) const;
    /// A point of the canvas's local space on the screen.
    Vec2 CanvasToScreenPoint(Vec2 local) const;

    /// Puts the canvas on the main camera now (it does so by itself each Late phase).
    void FollowCamera();

    /// The canvas an object lies under (its own or its nearest ancestor's), or null.
    static Canvas* Of(const GameObject* obj);

    /// A screen point on the world plane through the main camera; without a camera, through a
    /// camera of half-height 10 at the origin.
    static Vec2 ScreenToWorld(Vec2 screen);
    static Vec2 WorldToScreen(Vec2 world);

    /// Puts the world's roots in draw order: roots without a canvas keep their order and come
    /// first, then root canvases by sorting order (ties keep their order).
    static void ArrangeRoots(World& world);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void LateStep();
    int hook_ = 0;
    RectTransform::Tree layout_;
};

}  // namespace zv
