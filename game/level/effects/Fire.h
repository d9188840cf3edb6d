#pragma once
#include "engine/core/Component.h"

namespace zv {

/// The ball's burning trail: when created it rides on the ball, if there is one.
class Fire : public Behaviour {
  public:
    void Awake() override;
};

}  // namespace zv
