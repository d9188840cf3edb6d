#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace zv {

class Rigidbody2D;

/// A shape that takes part in contacts. Sizes and the offset are in the object's local units
/// and follow its world scale. On an object with a Rigidbody2D the shape rides on that body;
/// without one it has a body of its own, static until code first moves or turns the object,
/// and from then on kinematic, driven each step toward the pose code gave the transform, so
/// that it pushes what rests on it.
class Collider2D : public Component {
  public:
    ~Collider2D() override;

    /// The shape's centre relative to the object's origin, in local units.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    /// The surface; null means the default (friction 0.4, bounciness 0).
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);
    float friction() const;
    float bounciness() const;

    /// The rigid body this collider's shape rides on, or null (a body-less collider).
    Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
    /// Whether the shape, as it is in the physics world now, contains the world point.
    bool OverlapPoint(Vec2 world) const;
    /// The Box2D body the shape sits on (null while the collider is off), for inspection.
    b2Body* body() const;
    /// The Box2D fixtures of the shape (an edge chain has one per segment), for inspection.
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    Collider2D() = default;
    /// Adds this collider's shapes to `body` through AddFixture; `scale` is the object's world
    /// scale, `offset` the centre already scaled into the body's frame.
    virtual void BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) = 0;
    void AddFixture(b2Body& body, b2FixtureDef def, const b2Shape& shape);
    /// Subclasses call this after a size change: the shape is rebuilt at once if it exists.
    void Rebuild();

  private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    /// Puts the shape into the physics world: on the object's rigid body, or on its own body.
    void Attach();
    /// Takes the shape (and its own body) out of the physics world.
    void Detach();
    void BuildFixtures(b2Body& host);
    void DestroyFixtures();
    /// Rebuilds when the world scale has changed since the shape was built.
    void CheckScale();
    /// Brings friction, bounciness and the bounce threshold up to date with the material.
    void CheckMaterial();
    /// The PhysicsWorld is going away and takes every body with it.
    void Forget();

    Vec2 offset_{0, 0};
    std::shared_ptr<PhysicsMaterial2D> material_;
    PhysicsWorld* physics_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;
    PhysicsWorld::BodyLink own_;  // the body of a body-less collider
    std::vector<b2Fixture*> fixtures_;
    bool attached_ = false;
    uint64_t serial_ = 0;
    Vec2 builtScale_{1, 1};
    const PhysicsMaterial2D* appliedMaterial_ = nullptr;
    uint32_t appliedVersion_ = 0;
    float appliedThreshold_ = 0;
};

}  // namespace zv
