/*
 * Keeps a collider's Box2D fixtures in step with the component's life, scale and surface. Awake
 * finds the PhysicsWorld and registers there, OnEnable attaches the shape to an awake rigid body
 * on the same object or to a static body of its own, and OnDisable and OnDestroy take it off
 * again. A change of shape goes through Rebuild to the subclass's BuildShapes, which makes
 * fixtures through AddFixture. A change of surface is written into the fixtures in place, so
 * contacts last. PhysicsWorld calls CheckScale and CheckMaterial before it steps, and Forget when
 * it goes away.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {

namespace {
constexpr float kDefaultFriction = 0.4f;
}

Collider2D::~Collider2D() {
    // Only reached with a live registration when the component was never taken down
    // through OnDestroy; keep the physics world free of dangling fixtures all the same.
    if (physics_) {
        Detach();
        physics_->Unregister(this);
    }
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::Print("Collider2D on " + gameObject()->name() + ": offset is not finite; kept");
        return;
    }
    if (offset == offset_) return;
    offset_ = offset;
    Rebuild();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    material_ = std::move(material);
    if (attached_) CheckMaterial();
}

float Collider2D::friction() const {
    return material_ ? material_->friction() : kDefaultFriction;
}

float Collider2D::bounciness() const {
    return material_ ? material_->bounciness() : 0.f;
}

b2Body* Collider2D::body() const {
    if (own_.body) return own_.body;
    return rigidbody_ ? rigidbody_->body() : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint({world.x, world.y})) return true;
    return false;
}

// ---------------------------------------------------------------- lifecycle

void Collider2D::Awake() {
    physics_ = gameObject()->world().Service<PhysicsWorld>();
    if (!ZV_CHECK(physics_, "Collider2D on \"" + gameObject()->name() +
                                "\" has no PhysicsWorld in its world: make the world's "
                                "PhysicsWorld before its colliders; this one stays inert"))
        return;
    serial_ = physics_->Register(this);
}

void Collider2D::OnEnable() {
    Attach();
}

void Collider2D::OnDisable() {
    Detach();
}

void Collider2D::OnDestroy() {
    Detach();
    if (physics_) physics_->Unregister(this);
    // Cleared last, as Detach and Unregister need it; null also tells the destructor that nothing
    // is left to undo.
    physics_ = nullptr;
}

void Collider2D::Forget() {
    // The bodies and fixtures died with the Box2D world.
    fixtures_.clear();
    own_ = PhysicsWorld::BodyLink{};
    rigidbody_ = nullptr;
    attached_ = false;
    // From here on OnDisable, OnDestroy and the destructor find null and leave Box2D alone.
    physics_ = nullptr;
}

void Collider2D::Attach() {
    if (!physics_ || attached_) return;
    // A rigid body that is not awake yet takes this collider over when it wakes.
    Rigidbody2D* rb = nullptr;
    for (Rigidbody2D* r : gameObject()->GetComponents<Rigidbody2D>())
        if (r->body()) {
            rb = r;
            break;
        }
    attached_ = true;
    if (rb) {
        rigidbody_ = rb;
        rb->colliders_.push_back(this);
        BuildFixtures(*rb->body());
        // Adding fixtures with a density makes Box2D recompute the body's mass, so the rigid body
        // has to set its own again.
        rb->RefreshMass();
        return;
    }
    const Transform& t = transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    const Vec3 p = t.position();
    def.position = {p.x, p.y};
    def.angle = t.angle() * kDegToRad;
    b2Body* body = physics_->CreateBody(def);
    // The last argument marks the body as the collider's own, which lets SyncBody turn it from
    // static to kinematic once code moves it.
    PhysicsWorld::Link(own_, body, t, true);
    BuildFixtures(*body);
}

// Box2D ends touching contacts as their fixtures go, so EndContact queues the exits for the next
// Dispatch.
void Collider2D::Detach() {
    if (!physics_ || !attached_) return;
    attached_ = false;
    if (own_.body) {
        physics_->b2().DestroyBody(own_.body);  // takes the fixtures with it
        fixtures_.clear();
        own_ = PhysicsWorld::BodyLink{};
        return;
    }
    DestroyFixtures();
    if (Rigidbody2D* rb = rigidbody_) {
        rigidbody_ = nullptr;
        rb->colliders_.erase(std::remove(rb->colliders_.begin(), rb->colliders_.end(), this),
                             rb->colliders_.end());
        rb->RefreshMass();
    }
}

void Collider2D::Rebuild() {
    if (!physics_ || !attached_) return;
    b2Body* host = body();
    if (!host) return;
    DestroyFixtures();
    BuildFixtures(*host);
    if (rigidbody_) rigidbody_->RefreshMass();
}

void Collider2D::DestroyFixtures() {
    for (b2Fixture* f : fixtures_)
        f->GetBody()->DestroyFixture(f);
    fixtures_.clear();
}

void Collider2D::BuildFixtures(b2Body& host) {
    const Vec2 scale = transform().lossyScale();
    // What the fixtures are built from is noted here, so that CheckScale and CheckMaterial can
    // tell when it is out of date.
    builtScale_ = scale;
    appliedMaterial_ = material_.get();
    appliedVersion_ = material_ ? material_->version() : 0;
    appliedThreshold_ = physics_->restitutionThreshold;
    b2FixtureDef def;
    def.friction = friction();
    def.restitution = bounciness();
    def.restitutionThreshold = appliedThreshold_;
    def.density = 1;  // the body's mass is set from Rigidbody2D::mass afterwards
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // The offset is scaled but not turned, because fixtures live in the body's frame: offset (1,
    // 2) at scale (2, -1) becomes (2, -2).
    BuildShapes(host, def, scale, {offset_.x * scale.x, offset_.y * scale.y});
}

void Collider2D::AddFixture(b2Body& body, b2FixtureDef def, const b2Shape& shape) {
    // The definition is a copy, so the caller's stays as it was; CreateFixture clones the shape,
    // which may therefore be a local of BuildShapes.
    def.shape = &shape;
    fixtures_.push_back(body.CreateFixture(&def));
}

void Collider2D::CheckScale() {
    if (transform().lossyScale() != builtScale_) Rebuild();
}

void Collider2D::CheckMaterial() {
    const PhysicsMaterial2D* m = material_.get();
    const uint32_t version = m ? m->version() : 0;
    const float threshold = physics_->restitutionThreshold;
    // The version alone would not do: two different materials can both be at version 1.
    if (m == appliedMaterial_ && version == appliedVersion_ && threshold == appliedThreshold_)
        return;
    appliedMaterial_ = m;
    appliedVersion_ = version;
    appliedThreshold_ = threshold;
    const float fr = friction(), re = bounciness();
    for (b2Fixture* f : fixtures_) {
        f->SetFriction(fr);
        f->SetRestitution(re);
        f->SetRestitutionThreshold(threshold);
        // Contacts mix the two sides' values when they are made; remix the ones in place.
        for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce; ce = ce->next) {
            b2Contact* c = ce->contact;
            // The list belongs to the body, so it also holds contacts of its other fixtures.
            if (c->GetFixtureA() != f && c->GetFixtureB() != f) continue;
            c->ResetFriction();
            c->ResetRestitution();
            c->ResetRestitutionThreshold();
        }
    }
}

}  // namespace zv
