#pragma once
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {

class Transform;
class World;

/// The screen change that every ball shares (the player's ball and the bowling ball): a ball
/// that falls out of the bottom of the view loses its body, the board and the frozen ball rise
/// together until the board stands at its lowest screen, and the body comes back as it was:
/// the same kind, mass, gravity, damping and collision detection. So each kind of ball decides
/// once, where it is made, whether it is a bullet; the screen change never changes that.
class ScreenChange {
  public:
    /// The bottom edge of the view, and the board's height at its lowest screen.
    static constexpr float kViewBottom = -10.f;

    /// True from the moment the ball left the view until its body is back.
    bool active() const { return active_; }

    /// The ball is below the view: takes its body off (once a change), and the change begins.
    void Leave(GameObject& ball);
    /// One frame of the rise at `speed` units a second. True while the board is still below
    /// its lowest screen; false once it is there (nothing moved this frame then).
    bool Rise(World& world, Transform& board, Transform& ball, float speed);
    /// Ends the change: the body comes back as it was taken off. A body taken off in this very
    /// frame leaves only at the frame's end, so its successor is added by `Resume` next frame.
    void Arrive(GameObject& ball);
    /// At the start of each frame: adds a body that could not be added at the last arrival.
    void Resume(GameObject& ball);
    /// True while a body taken off this frame still stands (it goes at the frame's end).
    bool BodyLeavingThisFrame(const World& world) const;

  private:
    struct Body {
        RigidbodyType2D type = RigidbodyType2D::Dynamic;
        float mass = 1, gravityScale = 1, drag = 0, angularDrag = 0.05f;
        CollisionDetectionMode2D detection = CollisionDetectionMode2D::Discrete;
        bool freezeRotation = false;
    };
    void AddBody(GameObject& ball) const;

    Body body_;
    bool active_ = false;
    bool pending_ = false;
    long removedFrame_ = -1;
};

}  // namespace zv
