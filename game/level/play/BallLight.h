#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

/// Keeps the ball's shadow image upright however the ball turns.
class BallLight : public Behaviour {
  public:
    Vec2 direction{0, 5};

    void Start() override;
    void Update() override;
};

}  // namespace zv
