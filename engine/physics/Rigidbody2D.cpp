/*
 * Ties a component to its Box2D body. Settings live in fields and are copied to the body when
 * there is one, so values set earlier reach it through the definition built in Awake. Awake makes
 * the body, links it to the transform's pose and moves the object's attached colliders onto it;
 * OnDestroy undoes this and gives the colliders bodies of their own again. While a body exists,
 * velocity and pose are read from it, not from the fields. Angles are degrees on the outside and
 * radians in Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>
#include <string>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"

namespace zv {

namespace {

// Dynamic leaves the switch for the shared return, so a value outside the enum also becomes a
// dynamic body.
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// Values from game code or scene data; a NaN in Box2D spreads to every body it touches.
bool Finite(const GameObject* go, const char* what, float v) {
    if (std::isfinite(v)) return true;
    Log::Print(std::string("Rigidbody2D on ") + go->name() + ": " + what +
               " is not finite; ignored");
    return false;
}

}  // namespace

// Finds a body only when neither OnDestroy nor Forget ran before, as both clear `link_`. The
// colliders are told first because DestroyBody frees the fixtures along with the body.
Rigidbody2D::~Rigidbody2D() {
    if (physics_ && link_.body) {
        for (Collider2D* c : colliders_)
            c->Forget();
        physics_->b2().DestroyBody(link_.body);
        physics_->Unregister(this);
    }
}

// ---------------------------------------------------------------- lifecycle

void Rigidbody2D::Awake() {
    physics_ = gameObject()->world().Service<PhysicsWorld>();
    if (!ZV_CHECK(physics_, "Rigidbody2D on \"" + gameObject()->name() +
                                "\" has no PhysicsWorld in its world: make the world's "
                                "PhysicsWorld before its bodies; this one stays inert"))
        return;
    // Only a component that already has a body counts, so an inert duplicate does not block this
    // one. Clearing `physics_` then makes OnDestroy and the destructor do nothing.
    for (Rigidbody2D* other : gameObject()->GetComponents<Rigidbody2D>())
        if (other != this && other->body()) {
            Log::Print("Rigidbody2D on " + gameObject()->name() +
                       ": the object already has a rigid body; this one does nothing");
            physics_ = nullptr;
            return;
        }
    const Transform& t = transform();
    const Vec3 p = t.position();
    b2BodyDef def;
    def.type = ToB2(type_);
    def.position = {p.x, p.y};
    def.angle = t.angle() * kDegToRad;
    def.linearVelocity = {velocity_.x, velocity_.y};
    def.angularVelocity = angularVelocity_ * kDegToRad;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.bullet = detection_ == CollisionDetectionMode2D::Continuous;
    def.fixedRotation = freezeRotation_;
    def.enabled = enabled();
    b2Body* body = physics_->CreateBody(def);
    PhysicsWorld::Link(link_, body, t, false);
    physics_->Register(this);
    // Colliders already on the object move over from their own bodies.
    for (Collider2D* c : gameObject()->GetComponents<Collider2D>())
        if (c->attached_) {
            c->Detach();
            c->Attach();
        }
    // Comes after the fixtures are on, since it scales the mass Box2D derives from them.
    RefreshMass();
}

void Rigidbody2D::OnEnable() {
    if (!link_.body) return;
    link_.body->SetEnabled(true);
    link_.fresh = true;  // wherever code put it while it was off, it is there now
}

void Rigidbody2D::OnDisable() {
    if (link_.body) link_.body->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    if (!physics_ || !link_.body) return;
    // The colliders stay: off this body, onto bodies of their own (unless the whole object
    // goes, when they are about to be taken down themselves).
    std::vector<Collider2D*> riders;
    // The loop walks a local list, so whatever the calls below do to `colliders_` cannot upset the
    // iteration.
    riders.swap(colliders_);
    const bool objectGoes = gameObject()->destroyed();
    for (Collider2D* c : riders) {
        // Fixtures go while their body still exists, and the links to this component are cleared
        // before Attach looks for a new home.
        c->DestroyFixtures();
        c->rigidbody_ = nullptr;
        c->attached_ = false;
        if (!objectGoes) c->Attach();
    }
    physics_->b2().DestroyBody(link_.body);
    physics_->Unregister(this);
    // From here on body() is null, setters only change fields, and the destructor finds nothing to
    // destroy.
    link_ = PhysicsWorld::BodyLink{};
    physics_ = nullptr;
}

// Drops the pointers without calling Box2D: the body and its fixtures are the caller's to deal
// with.
void Rigidbody2D::Forget() {
    link_ = PhysicsWorld::BodyLink{};
    colliders_.clear();
    physics_ = nullptr;
}

void Rigidbody2D::RefreshMass() {
    b2Body* body = link_.body;
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures, so that colliders added or removed since the last call
    // count, as does the centre they give.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    if (md.mass > 0) {
        // Needs the old `md.mass`, so it comes before that is overwritten. With fixtures giving
        // mass 4 and inertia 2 and a `mass_` of 1, the factor is 0.25 and the inertia becomes 0.5;
        // the centre stays.
        md.I *= mass_ / md.mass;  // about the body origin: both of its terms scale with mass
        md.mass = mass_;
    } else {
        md.mass = mass_;  // no area (no colliders, or edges only): a point mass that cannot turn
        md.center.SetZero();
        md.I = 0;
    }
    body->SetMassData(&md);
}

// ---------------------------------------------------------------- settings

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (type != RigidbodyType2D::Dynamic) {
        velocity_ = {};
        angularVelocity_ = 0;
    }
    b2Body* body = link_.body;
    if (!body) return;
    body->SetType(ToB2(type));
    // Box2D's SetType clears the velocity only for static bodies, so a body turned kinematic would
    // keep moving without this.
    if (type == RigidbodyType2D::Kinematic) {
        body->SetLinearVelocity({0, 0});
        body->SetAngularVelocity(0);
    }
    // SetType recomputes the mass from the fixtures' densities, which has to be replaced by
    // `mass_` again.
    RefreshMass();
    body->SetAwake(true);
}

void Rigidbody2D::SetKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetMass(float mass) {
    // Box2D turns a body mass of zero or less into 1, which would then disagree with `mass_`.
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Print("Rigidbody2D on " + gameObject()->name() + ": mass " + std::to_string(mass) +
                   " is not a positive number; kept " + std::to_string(mass_));
        return;
    }
    mass_ = mass;
    RefreshMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!Finite(gameObject(), "gravity scale", scale)) return;
    gravityScale_ = scale;
    if (link_.body) {
        link_.body->SetGravityScale(scale);
        // A sleeping body is not integrated, so the new gravity would not show until something
        // else woke it.
        link_.body->SetAwake(true);
    }
}

void Rigidbody2D::SetDrag(float drag) {
    if (!Finite(gameObject(), "drag", drag)) return;
    // Negative damping would speed the body up at every step, so it counts as none.
    drag_ = drag < 0 ? 0 : drag;
    if (link_.body) link_.body->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!Finite(gameObject(), "angular drag", drag)) return;
    angularDrag_ = drag < 0 ? 0 : drag;
    if (link_.body) link_.body->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (link_.body) link_.body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (link_.body) {
        link_.body->SetFixedRotation(freeze);
        // SetFixedRotation makes Box2D recompute the mass from the densities, so `mass_` is put
        // back.
        RefreshMass();
    }
}

// ---------------------------------------------------------------- motion

Vec2 Rigidbody2D::velocity() const {
    if (!link_.body) return velocity_;
    const b2Vec2 v = link_.body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(gameObject(), "velocity", v.x) || !Finite(gameObject(), "velocity", v.y)) return;
    // Also keeps the stored velocity at zero, so that a static body switched to dynamic before it
    // has a Box2D body does not start off moving.
    if (type_ == RigidbodyType2D::Static) return;
    velocity_ = v;
    if (link_.body) link_.body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (!link_.body) return angularVelocity_;
    return link_.body->GetAngularVelocity() * kRadToDeg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Finite(gameObject(), "angular velocity", degreesPerSecond)) return;
    if (type_ == RigidbodyType2D::Static) return;
    angularVelocity_ = degreesPerSecond;
    if (link_.body) link_.body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

// Without a body the call is dropped, not kept for later. On a dynamic body of mass 1, an impulse
// of 2 adds 2 units per second at once, while a force of 2 adds 0.04 over a step of 0.02 seconds.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!link_.body || !Finite(gameObject(), "force", force.x) ||
        !Finite(gameObject(), "force", force.y))
        return;
    if (mode == ForceMode2D::Impulse)
        link_.body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        link_.body->ApplyForceToCenter({force.x, force.y}, true);
}

// The torque is passed on in Box2D's own units, with no conversion from degrees.
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!link_.body || !Finite(gameObject(), "torque", torque)) return;
    if (mode == ForceMode2D::Impulse)
        link_.body->ApplyAngularImpulse(torque, true);
    else
        link_.body->ApplyTorque(torque, true);
}

// A pose that code has just given the transform shows here only once the physics phase has brought
// the body to it.
Vec2 Rigidbody2D::position() const {
    if (!link_.body) return transform().position().xy();
    const b2Vec2 p = link_.body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (!link_.body) return transform().angle();
    return link_.body->GetAngle() * kRadToDeg;
}

void Rigidbody2D::Sleep() {
    if (link_.body) link_.body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (link_.body) link_.body->SetAwake(true);
}

// False without a body, so an inert component reports itself awake.
bool Rigidbody2D::IsSleeping() const {
    return link_.body && !link_.body->IsAwake();
}

}  // namespace zv
