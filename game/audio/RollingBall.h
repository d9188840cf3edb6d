#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Plays the rolling-ball sound through the sound registry. A scene binds it to an animation
/// event or a control, by the operation name "PlayRollingBallSound".
class RollingBall : public Behaviour {
  public:
    void Awake() override;
    /// Plays "ballRoll" through the registry (nothing when there is no registry).
    void PlayRollingBallSound();
};

}  // namespace zv
