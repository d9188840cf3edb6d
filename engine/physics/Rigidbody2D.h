#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace zv {

class Collider2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
/// Continuous makes the body a bullet: it does not pass through thin or moving shapes, nor
/// through other dynamic bodies, however fast it goes.
enum class CollisionDetectionMode2D { Discrete, Continuous };

/// A body that physics moves. The colliders on the same object ride on it. A dynamic body
/// follows forces and writes its pose into the transform after every step; code that moves
/// the transform between steps puts it there at once, keeping its velocity. A kinematic body
/// moves by its own velocity, or, when code moves its transform, is driven toward that pose
/// during the step so that it pushes what it meets.
///
/// Removing the component turns its colliders into body-less colliders; a new Rigidbody2D
/// added later takes them over, starting from rest.
class Rigidbody2D : public Component {
  public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return type_; }
    /// Switching to kinematic stops the body: a frozen body does not drift on.
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    /// Kinematic, or back to dynamic.
    void SetKinematic(bool kinematic);

    /// The body's total mass, whatever the size of its colliders (default 1).
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    /// Linear damping (default 0).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    /// Angular damping (default 0.05).
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    /// World units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// The body's world position and rotation in degrees (the transform's while it has none).
    Vec2 position() const;
    float rotation() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }

    /// The Box2D body (null until the component is awake in a world with physics).
    b2Body* body() const { return link_.body; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    friend class Collider2D;

    /// Sets the body's mass data so that its total mass is `mass_` (inertia scaled alike).
    void RefreshMass();
    void Forget();

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float mass_ = 1;
    float gravityScale_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    bool freezeRotation_ = false;
    Vec2 velocity_{0, 0};        // kept while there is no body
    float angularVelocity_ = 0;  // degrees per second, kept while there is no body

    PhysicsWorld* physics_ = nullptr;
    PhysicsWorld::BodyLink link_;
    std::vector<Collider2D*> colliders_;  // attached, in attachment order
};

}  // namespace zv
