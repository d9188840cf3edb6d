#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Spins a spiked object 10 degrees clockwise per frame.
class SpykeRotation : public Behaviour {
  public:
    void Update() override;
};

}  // namespace zv
