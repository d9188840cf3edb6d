#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

/// The win picture's flight: it moves to the middle of the screen while growing to four times
/// its size, then spins and brings up the result panel.
class BallWin : public Behaviour {
  public:
    Ref<GameObject> portrait, stars, darkBackground, time;
    Vec3 targetPosition{0, 0, 0};
    Vec3 scale{1, 1, 1};
    float step = 0;
    /// World units per second.
    float speed = 4;

    void OnEnable() override;
    void Update() override;
};

}  // namespace zv
