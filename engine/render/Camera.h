#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

/// The orthographic camera. The screen is the 1080 x 1920 reference screen with its origin at
/// the bottom-left corner, y up; the window maps its pixels onto it.
class Camera : public Component {
  public:
    static constexpr float kScreenWidth = 1080.f;
    static constexpr float kScreenHeight = 1920.f;

    /// The enabled camera on the object tagged "MainCamera", else the first enabled camera.
    static Camera* main();

    float orthographicSize = 10.f;  ///< half the view's height in world units
    Color background = Color::Rgb(30, 34, 48);
    /// Screen units along the top edge kept for an overlay (an advert banner): the view is drawn
    /// into the screen below them, scaled down to fit and centred, so that nothing of it lies
    /// under the overlay. 0 (the default) gives the view the whole screen.
    float topInset = 0;

    float halfWidth() const { return orthographicSize * kScreenWidth / kScreenHeight; }
    /// Screen units per world unit, and the view's centre on the screen.
    float pixelsPerUnit() const { return PixelsPerUnit(orthographicSize, topInset); }
    Vec2 viewCenterOnScreen() const { return ViewCenterOnScreen(topInset); }
    static float PixelsPerUnit(float orthographicSize, float topInset);
    static Vec2 ViewCenterOnScreen(float topInset);
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    /// The world rectangle the camera sees.
    Rect ViewRect() const;
};

}  // namespace zv
