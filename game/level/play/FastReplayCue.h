#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// Tells the player, on the fast-replay button, that the attempt can only be replayed: once an
/// attempt is under way with nothing of it still moving (the bombs have all gone off, the ball
/// lies still outside the cup), nothing more will happen, so a label over the button asks for a
/// replay and pulses until the attempt ends.
class FastReplayCue : public Behaviour {
  public:
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    /// The goal, carrying Win.
    Ref<GameObject> win;
    /// The label over the fast-replay button; shown while the attempt is stuck.
    Ref<GameObject> label;

    /// Seconds with nothing in play moving before the attempt counts as stuck.
    static constexpr float kStillSeconds = 1.5f;
    /// Slower than this (world units per second) counts as lying still.
    static constexpr float kStillSpeed = 0.05f;

    /// Whether the attempt is stuck (the label is shown).
    bool stuck() const { return stuck_; }

    void Update() override;

  private:
    bool AnythingMoving() const;

    float still_ = 0;
    float pulse_ = 0;
    bool stuck_ = false;
};

}  // namespace zv
