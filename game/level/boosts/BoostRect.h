#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class RectTransform;

/// The boost drawer's slide: when shown it grows from `minWidth` to `maxWidth` at 1000 canvas
/// units a second; CloseRect shrinks it back and then hides it and shows the open button.
class BoostRect : public Behaviour {
  public:
    // -- scene --
    Ref<GameObject> halfLeft, openButton, gameplay, goButton;

    // -- state --
    /// The drawer is opening / closing.
    bool opened = false, closed = false;
    float maxWidth = 320, minWidth = 80;
    Ref<RectTransform> rect;
    /// The size being applied, and the fully open size.
    Vec2 changeWidth, finalWidth;

    /// Canvas units a second.
    static constexpr float kSpeed = 1000.f;

    /// The drawer's close control.
    void CloseRect();

    void OnEnable() override;
    void Update() override;
};

}  // namespace zv
