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

    float halfWidth() const { return orthographicSize * kScreenWidth / kScreenHeight; }
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    /// The world rectangle the camera sees.
    Rect ViewRect() const;
};

}  // namespace zv
