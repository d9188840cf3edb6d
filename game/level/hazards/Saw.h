#pragma once
#include "engine/core/Component.h"

namespace zv {

/// A single saw blade: spins 10 degrees clockwise per frame; a bomb knocks it out (hides it).
class Saw : public Behaviour {
  public:
    static constexpr float kTurnPerFrame = -10.f;

    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace zv
