#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class ParticleSystem;
class Rigidbody2D;

/// One of the bomb boost's twenty bombs: thrown in a random direction with a random spin when
/// it starts, its fuse burning, and blown up by the first spike, saw or live barrier it touches
/// (a saw it touches is knocked out by the saw's own contact).
class Bomb : public Behaviour {
  public:
    Ref<Rigidbody2D> rb;
    /// The throw and the spin, drawn before the first frame.
    float directionX = 0, directionY = 0;
    float torque = 0;
    /// The rotation given to the blast.
    Quaternion explosionR{0, 0, 0, 0};
    /// The burning fuse.
    Ref<ParticleSystem> spark;

    /// Far enough below the view to be below the lowest screen of any board, however it has
    /// scrolled: a bomb down there was thrown out over the walls and falls for ever.
    static constexpr float kGoneBelow = -60.f;

    void Start() override;
    /// A bomb thrown out of the board is gone, as if it had gone off, so that the attempt is
    /// seen to be over once the rest have.
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace zv
