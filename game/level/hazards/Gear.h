#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// A gate of four gear-driven arms that opens and shuts on a fixed rhythm: a pause of `pause`
/// seconds, then the arms turn `step` degrees a frame (the left arm counter-clockwise, the
/// other three clockwise) until the left arm's rotation has a z component of 0.8 (108 degrees
/// from rest), a pause, and back until it is 0. Each movement plays "gear" once through the
/// sound registry. The arms are body-less colliders, so the engine drives them kinematically
/// and they push what they meet.
class Gear : public Behaviour {
  public:
    // -- scene --
    Ref<GameObject> leftGear, rightGear, leftGear2, rightGear2;
    /// Seconds at rest before each movement.
    float pause = 4;
    /// Degrees a frame while moving.
    float step = 2;

    // -- state --
    /// The next movement opens.
    bool opening = true;
    /// The current movement has played its sound.
    bool soundOn = false;
    /// Time since the last movement ended (or since the scene's load).
    float seconds = 0;

    /// The left arm's rotation as a unit quaternion's z: 0 shut, 0.8 or more open.
    static constexpr float kOpenZ = 0.8f;

    void Update() override;

  private:
    void Turn(float leftDegrees);
};

}  // namespace zv
