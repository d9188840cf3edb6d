#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

/// The goal's right lid: the mirror image of LeftLid, silent.
class RightLid : public Behaviour {
  public:
    float positionXon = 67, positionXoff = 192;
    Vec3 position;
    float seconds = 0;
    bool on = true;
    float open = 0, close = 0;
    bool moving = true;

    void Start() override;
    void Update() override;
};

}  // namespace zv
