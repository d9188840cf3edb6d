#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class World;
class Transform;
class Collider2D;
class Rigidbody2D;

/// The 2D physics of a World: owns the Box2D world and, at the frame's Physics phase,
/// (1) brings bodies to the poses that code gave their transforms, (2) steps once by the
/// frame's game time (not at all while it is 0), (3) writes the moving bodies' poses back into
/// their transforms and (4) delivers the contact events of the step to the behaviours.
///
/// Contacts reach behaviours only here, after the step, never from inside Box2D. A pair of
/// colliders enters when its first touching Box2D contact begins and exits when its last one
/// ends, counted over everything that happened since the previous delivery: a fixture rebuilt
/// or a body retyped while touching ends and begins again inside one delivery and so sends
/// nothing. A contact whose collider on either side has been destroyed ends silently, so that
/// the pointers of a Collision2D are always valid; objects that are inactive or marked for
/// destruction receive nothing.
///
/// A world that has lost its last body (a scene load took every one) starts afresh with the
/// next: Box2D's broad phase keeps its history (the tree, the proxy ids it hands out again),
/// and that history orders the contacts it finds, which shows in the results' last bits. So a
/// scene simulates the same whatever ran before it, which replays rely on.
///
/// Must not outlive its World; components that outlive the PhysicsWorld become inert.
class PhysicsWorld : private b2ContactListener {
  public:
    /// Registers itself as `world`'s PhysicsWorld service and hooks into its Physics phase.
    /// Make it before the colliders and bodies that should use it.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The enabled colliders on active objects that contain `world`, in creation order.
    std::vector<Collider2D*> OverlapPoint(Vec2 world) const;
    /// The enabled colliders on active objects whose shapes reach into the circle of `radius`
    /// around `center` (touching counts, edges and boxes with Box2D's skin of 0.01), in creation
    /// order. Unlike a point, a circle finds edges, which have no area.
    std::vector<Collider2D*> OverlapCircle(Vec2 center, float radius) const;

    b2World& b2() { return *b2_; }
    const b2World& b2() const { return *b2_; }
    World& world() const { return world_; }

    /// Gravity in world units per second squared; read at every step.
    Vec2 gravity{0, -9.81f};
    /// Impacts slower than this (world units per second) do not bounce. Read at every step.
    float restitutionThreshold = 1.0f;

    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    /// A code-set pose farther than this from a kinematic body's pose is reached by a jump.
    static constexpr float kMaxDriveDistance = 1.0f;
    static constexpr float kMaxDriveDegrees = 45.0f;

    /// How one body follows its object's transform. Rigidbody2D and the implicit bodies of
    /// body-less colliders each keep one; only the PhysicsWorld reads or writes it.
    struct BodyLink {
        b2Body* body = nullptr;
        uint32_t seenVersion = 0;  ///< the transform version the body last agreed with
        b2Vec2 seenPos{0, 0};      ///< the transform's world pose at that version
        float seenAngle = 0;       ///< radians
        b2Vec2 bodyPos{0, 0};      ///< the body's pose when the two last agreed
        float bodyAngle = 0;
        bool fresh = true;      ///< not stepped since made or enabled: a move is a jump
        bool implicit = false;  ///< a body-less collider's own body: static until moved
        bool driven = false;    ///< given a velocity toward `target` for this step
        b2Vec2 target{0, 0};
        float targetAngle = 0;
    };

  private:
    friend class Collider2D;
    friend class Rigidbody2D;

    struct Event {
        Ref<Collider2D> a, b;
        const Collider2D* keyA;
        const Collider2D* keyB;
        uint64_t serialA, serialB;
        bool begin;
        Vec2 point, relativeVelocity;  // of b relative to a
    };
    struct Pair {
        Ref<Collider2D> a, b;
        const Collider2D* keyA;
        const Collider2D* keyB;
        uint64_t serialA, serialB;
        int count = 0;       // touching Box2D contacts between the two
        int startCount = 0;  // `count` when this delivery began
        uint64_t batch = 0;  // the delivery that last touched the pair
        bool began = false;  // some contact began during that delivery
        Vec2 point, relativeVelocity;
    };

    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    uint64_t Register(Collider2D* c);
    void Unregister(Collider2D* c);

    /// A new body; the world is made afresh first when it has none.
    b2Body* CreateBody(const b2BodyDef& def);
    /// Sets up `link` for a body just made at `t`'s pose.
    static void Link(BodyLink& link, b2Body* body, const Transform& t, bool implicit);
    /// Brings `link`'s body to the pose code gave `t`; true when `t` changed at all (so that
    /// the colliders check their world scale).
    bool SyncBody(BodyLink& link, const Transform& t, float dt);
    void Drive(BodyLink& link, b2Vec2 pos, float angle, float dt);
    void WriteBack(BodyLink& link, Transform& t);

    void Step();
    void SyncIn(float dt);
    void SyncOut();
    void Dispatch();
    void Deliver(const Pair& p, bool enter);

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void Record(b2Contact* contact, bool begin);

    World& world_;
    std::unique_ptr<b2World> b2_;
    int hookId_ = 0;
    uint64_t nextSerial_ = 1;
    uint64_t batchId_ = 0;
    std::vector<Rigidbody2D*> rigidbodies_;  // registration order: the stable order of syncs
    std::vector<Collider2D*> colliders_;
    std::vector<BodyLink*> driven_;  // bodies to snap onto their targets after the step
    std::vector<Event> events_;      // recorded since the last delivery
    std::vector<Event> batch_;       // the events being delivered
    std::vector<Pair> pairs_;        // colliders in contact
    std::vector<size_t> touched_;    // pairs touched by the current delivery, in event order
};

}  // namespace zv
