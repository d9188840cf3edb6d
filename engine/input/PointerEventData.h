#pragma once
#include "engine/core/Math.h"

namespace zv {

class GameObject;

/// One pointer event as behaviours and controls receive it.
struct PointerEventData {
    Vec2 position;       ///< screen point (1080 x 1920 reference screen, origin bottom-left)
    Vec2 pressPosition;  ///< screen point where the press began
    Vec2 delta;          ///< screen movement since the last event of this gesture
    Vec3 worldPosition;  ///< `position` through the main camera, on the plane z = 0
    GameObject* pointerPress = nullptr;  ///< the object the press went to
};

}  // namespace zv
