/*
 * Runs a Box2D world inside a World and keeps bodies and Transforms in agreement. In the physics
 * phase, Step carries moves made by code into the bodies, steps Box2D, writes moved bodies back
 * and then delivers collision messages. A BodyLink remembers the pose last seen on both sides,
 * which tells a move by code from this class's own write. Contact callbacks only queue events, as
 * Box2D is locked during its step; Dispatch later folds them into one enter or exit per collider
 * pair. Components are held by raw pointer, so they must unregister before they die.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace zv {

namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

// The angle from `from` to `to` in (-pi, pi].
float AngleBetween(float from, float to) {
    // The remainder drops whole turns and leaves the short way round: from 170 to -170 degrees it
    // gives 20, not -340.
    float d = std::remainder(to - from, 2.f * b2_pi);
    return d;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), b2_(std::make_unique<b2World>(ToB2(gravity))) {
    b2_->SetContactListener(this);
    world_.SetService<PhysicsWorld>(this);
    hookId_ = world_.AddHook(Phase::Physics, [this] { Step(); });
    events_.reserve(64);
    batch_.reserve(64);
    pairs_.reserve(64);
    touched_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    b2_->SetContactListener(nullptr);
    world_.RemoveHook(hookId_);
    // Another PhysicsWorld may have taken over the service since; that entry must stay.
    if (world_.Service<PhysicsWorld>() == this) world_.SetService<PhysicsWorld>(nullptr);
    // The bodies go with b2_; the components that pointed at them must stop using them.
    for (Rigidbody2D* rb : rigidbodies_)
        rb->Forget();
    for (Collider2D* c : colliders_)
        c->Forget();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Rigidbody2D* rb) {
    rigidbodies_.push_back(rb);
}

void PhysicsWorld::Unregister(Rigidbody2D* rb) {
    rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), rb),
                       rigidbodies_.end());
    // driven_ points into the component's own link, so the entry has to go together with the
    // component.
    driven_.erase(std::remove(driven_.begin(), driven_.end(), &rb->link_), driven_.end());
}

uint64_t PhysicsWorld::Register(Collider2D* c) {
    colliders_.push_back(c);
    // A serial is not handed out twice, so it tells a collider from a later one at the same
    // address, and it puts query results in order of registration.
    return nextSerial_++;
}

void PhysicsWorld::Unregister(Collider2D* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    driven_.erase(std::remove(driven_.begin(), driven_.end(), &c->own_), driven_.end());
}

b2Body* PhysicsWorld::CreateBody(const b2BodyDef& def) {
    // An empty world is replaced by a new one, so no inner state of Box2D carries over from bodies
    // that are gone. With no bodies there are no fixtures or links to lose, but a pointer to the
    // old b2World dangles afterwards. Gravity and the listener are the settings carried over.
    // During a step the world must stay, as it is still running.
    if (b2_->GetBodyCount() == 0 && !b2_->IsLocked()) {
        b2_->SetContactListener(nullptr);
        b2_ = std::make_unique<b2World>(ToB2(gravity));
        b2_->SetContactListener(this);
    }
    return b2_->CreateBody(&def);
}

// Starts a link with both remembered poses taken from the body. The caller must already have
// placed the body at the transform's pose, or the difference would go unnoticed until the
// transform's version changes.
void PhysicsWorld::Link(BodyLink& link, b2Body* body, const Transform& t, bool implicit) {
    link = BodyLink{};
    link.body = body;
    link.implicit = implicit;
    link.seenVersion = t.version();
    link.seenPos = body->GetPosition();
    link.seenAngle = body->GetAngle();
    link.bodyPos = link.seenPos;
    link.bodyAngle = link.seenAngle;
}

// ---------------------------------------------------------------- the frame's step

void PhysicsWorld::Step() {
    const float dt = world_.deltaTime();
    b2_->SetGravity(ToB2(gravity));
    SyncIn(dt);
    // With a dt of zero, SyncIn still places bodies that code has moved, and Dispatch still
    // delivers exits queued when fixtures were destroyed.
    if (dt > 0) {
        b2_->Step(dt, kVelocityIterations, kPositionIterations);
        SyncOut();
    }
    Dispatch();
}

// Carries a move made by code from the transform to the body. Returns true when the transform's
// version has changed, even if the pose is the same, so that the caller rechecks the scale.
bool PhysicsWorld::SyncBody(BodyLink& link, const Transform& t, float dt) {
    b2Body* body = link.body;
    const bool fresh = link.fresh;
    // The flag lasts through the first sync with time in it; until then a moved body is placed,
    // not driven, so setting up a scene pushes nothing.
    if (dt > 0) link.fresh = false;
    const uint32_t v = t.version();
    if (v == link.seenVersion) {
        if (link.driven) {  // reached its target last step and code has not moved it since
            // A kinematic body keeps its velocity, so without this it would coast on past its
            // target.
            body->SetLinearVelocity({0, 0});
            body->SetAngularVelocity(0);
            link.driven = false;
        }
        return false;
    }
    link.seenVersion = v;
    const Vec3 p3 = t.position();
    const b2Vec2 pos{p3.x, p3.y};
    const float angle = t.angle() * kDegToRad;
    // Exact comparison works because the remembered numbers came through the same conversions as
    // these.
    const bool moved = pos != link.seenPos || angle != link.seenAngle;
    link.seenPos = pos;
    link.seenAngle = angle;
    if (!moved) {
        if (link.driven) {
            body->SetLinearVelocity({0, 0});
            body->SetAngularVelocity(0);
            link.driven = false;
        }
        return true;
    }
    link.driven = false;
    switch (body->GetType()) {
        case b2_dynamicBody:
            body->SetTransform(pos, angle);  // velocity kept: a dragged or re-placed body
            // A sleeping body is not simulated and could otherwise hang in the air at its new
            // place.
            body->SetAwake(true);
            link.bodyPos = pos;
            link.bodyAngle = angle;
            break;
        case b2_staticBody:
            // A static Rigidbody2D is placed directly every time; a collider's own body is placed
            // only before the simulation has run with it, or while dt is zero.
            if (!link.implicit || fresh || dt <= 0) {
                body->SetTransform(pos, angle);
                link.bodyPos = pos;
                link.bodyAngle = angle;
                break;
            }
            // Code moves it while the simulation runs: from now on it is driven, so that it
            // pushes instead of jumping through what rests on it.
            body->SetType(b2_kinematicBody);
            // Box2D ignores a velocity set on a static body, so the type has to change before this
            // call.
            Drive(link, pos, angle, dt);
            break;
        case b2_kinematicBody:
            // Drive divides by dt, so a move at zero dt has to be handled here.
            if (fresh || dt <= 0) {
                body->SetTransform(pos, angle);
                body->SetLinearVelocity({0, 0});
                body->SetAngularVelocity(0);
                link.bodyPos = pos;
                link.bodyAngle = angle;
            } else {
                Drive(link, pos, angle, dt);
            }
            break;
    }
    return true;
}

// Gives the body the velocity that brings it to the target in one step: a distance of 0.1 at a dt
// of 0.02 becomes 5 units per second. A move or turn beyond the limits is placed at once and
// pushes nothing.
void PhysicsWorld::Drive(BodyLink& link, b2Vec2 pos, float angle, float dt) {
    b2Body* body = link.body;
    const b2Vec2 d = pos - body->GetPosition();
    const float da = AngleBetween(body->GetAngle(), angle);
    if (d.LengthSquared() > kMaxDriveDistance * kMaxDriveDistance ||
        std::fabs(da) > kMaxDriveDegrees * kDegToRad) {
        body->SetTransform(pos, angle);  // a snap back to a start pose: a jump
        body->SetLinearVelocity({0, 0});
        body->SetAngularVelocity(0);
        link.bodyPos = pos;
        link.bodyAngle = angle;
        return;
    }
    const float inv = 1.f / dt;
    body->SetLinearVelocity(inv * d);
    body->SetAngularVelocity(da * inv);
    link.driven = true;
    link.target = pos;
    link.targetAngle = angle;
    // SyncOut uses this entry after the step to settle the body on its target.
    driven_.push_back(&link);
}

void PhysicsWorld::SyncIn(float dt) {
    driven_.clear();
    for (Rigidbody2D* rb : rigidbodies_) {
        BodyLink& link = rb->link_;
        if (!link.body || !link.body->IsEnabled()) continue;
        if (SyncBody(link, rb->transform(), dt))
            for (Collider2D* c : rb->colliders_)
                c->CheckScale();
    }
    for (Collider2D* c : colliders_) {
        if (!c->attached_) continue;
        // Colliders on a rigid body had their scale checked in the loop above; here only a
        // collider's own body is synced. The material is checked for both kinds, as its changes do
        // not show in a transform's version.
        if (c->own_.body && SyncBody(c->own_, c->transform(), dt)) c->CheckScale();
        c->CheckMaterial();
    }
}

void PhysicsWorld::WriteBack(BodyLink& link, Transform& t) {
    const b2Vec2 pos = link.body->GetPosition();
    const float angle = link.body->GetAngle();
    const Vec3 old = t.position();
    // Box2D has no depth, so the transform keeps its z.
    t.SetPosition({pos.x, pos.y, old.z});
    t.SetAngle(angle * kRadToDeg);
    // Remember what the transform now says, so that this write does not count as a move by
    // code at the next step.
    const Vec3 now = t.position();
    // The pose is read back instead of reused: going to degrees and back can change the last
    // digits, and SyncBody would take that for a move.
    link.seenVersion = t.version();
    link.seenPos = {now.x, now.y};
    link.seenAngle = t.angle() * kDegToRad;
    link.bodyPos = pos;
    link.bodyAngle = angle;
}

void PhysicsWorld::SyncOut() {
    for (BodyLink* link : driven_) {
        // The step's arithmetic can end slightly off the target. Setting the pose exactly keeps
        // such errors from adding up, and the transform needs no write because it already holds
        // the target.
        if (!(link->body->GetPosition() == link->target) ||
            link->body->GetAngle() != link->targetAngle)
            link->body->SetTransform(link->target, link->targetAngle);
        link->bodyPos = link->target;
        link->bodyAngle = link->targetAngle;
    }
    for (Rigidbody2D* rb : rigidbodies_) {
        BodyLink& link = rb->link_;
        b2Body* body = link.body;
        if (!body || link.driven || !body->IsAwake() || !body->IsEnabled() ||
            body->GetType() == b2_staticBody)
            continue;
        // An awake body that did not move is left out, so its transform keeps its version and its
        // exact numbers.
        if (body->GetPosition() == link.bodyPos && body->GetAngle() == link.bodyAngle) continue;
        WriteBack(link, rb->transform());
    }
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::BeginContact(b2Contact* contact) {
    Record(contact, true);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    Record(contact, false);
}

void PhysicsWorld::Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
    if (!a || !b) return;  // a fixture made directly through b2()
    // Each collider goes in twice: a and b are for delivery, which tests that they still exist,
    // while the keys and serials are for matching pairs, which has to work after a collider is
    // gone.
    Event e{a, b, a, b, a->serial_, b->serial_, begin, {}, {}};
    if (begin) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = contact->GetManifold()->pointCount;
        b2Vec2 p = fa->GetBody()->GetWorldCenter();
        // Points (1, 0) and (3, 0) average to (2, 0). Without points, body A's centre of mass is
        // used.
        if (n > 0) {
            p.SetZero();
            for (int i = 0; i < n; ++i)
                p += wm.points[i];
            p *= 1.f / static_cast<float>(n);
        }
        // B's velocity minus A's is how A sees the impact; Deliver flips the sign for B.
        const b2Vec2 rv = fb->GetBody()->GetLinearVelocityFromWorldPoint(p) -
                          fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
        e.point = {p.x, p.y};
        e.relativeVelocity = {rv.x, rv.y};
    }
    events_.push_back(std::move(e));
}

// Folds queued events into messages per collider pair. Box2D reports contacts per fixture, and two
// colliders can touch through several, so each pair counts its open contacts and only a change
// between none and some is told. Three begins and one end take the count from 0 to 2 and send one
// enter; two more ends send one exit.
void PhysicsWorld::Dispatch() {
    if (events_.empty()) return;
    batch_.swap(events_);  // handlers below may record more: those wait for the next delivery
    ++batchId_;
    touched_.clear();
    for (Event& e : batch_) {
        size_t i = 0;
        // Both orders are tried, since Box2D may name the two fixtures either way round from one
        // contact to the next.
        for (; i < pairs_.size(); ++i) {
            const Pair& p = pairs_[i];
            if ((p.keyA == e.keyA && p.serialA == e.serialA && p.keyB == e.keyB &&
                 p.serialB == e.serialB) ||
                (p.keyA == e.keyB && p.serialA == e.serialB && p.keyB == e.keyA &&
                 p.serialB == e.serialA))
                break;
        }
        if (i == pairs_.size()) {
            if (!e.begin) continue;  // the end of a contact that began before we knew it
            Pair p;
            p.a = e.a;
            p.b = e.b;
            p.keyA = e.keyA;
            p.keyB = e.keyB;
            p.serialA = e.serialA;
            p.serialB = e.serialB;
            pairs_.push_back(std::move(p));
        }
        Pair& p = pairs_[i];
        // The first event of a pair in this batch notes the count it started from, for the
        // comparison after the loop.
        if (p.batch != batchId_) {
            p.batch = batchId_;
            p.startCount = p.count;
            p.began = false;
            // An index stays good when pairs_ grows and moves its elements; a pointer would not.
            touched_.push_back(i);
        }
        if (e.begin) {
            if (p.count == 0 && !p.began) {
                // The side that Box2D names first is told first; its view of the contact is
                // this event's.
                p.a = e.a;
                p.b = e.b;
                p.keyA = e.keyA;
                p.keyB = e.keyB;
                p.serialA = e.serialA;
                p.serialB = e.serialB;
                p.point = e.point;
                p.relativeVelocity = e.relativeVelocity;
            }
            p.began = true;
            ++p.count;
        } else if (p.count > 0) {
            --p.count;
        }
    }
    batch_.clear();
    for (size_t i : touched_) {
        const Pair& p = pairs_[i];
        // A pair that parted and touched again within the batch starts and ends at 1 and matches
        // no branch, so a Rebuild under a resting object sends no messages.
        if (p.startCount == 0 && p.count > 0) {
            Deliver(p, true);
        } else if (p.startCount > 0 && p.count == 0) {
            Deliver(p, false);
        } else if (p.startCount == 0 && p.count == 0 && p.began) {
            Deliver(p, true);  // touched and parted within one step
            Deliver(p, false);
        }
    }
    // Erasing has to wait until here because touched_ holds indices into pairs_.
    pairs_.erase(
        std::remove_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.count == 0; }),
        pairs_.end());
}

namespace {

void Send(Collider2D* self, Collider2D* other, Vec2 point, Vec2 relativeVelocity, bool enter) {
    GameObject* go = self->gameObject();
    // Handlers that ran earlier in this dispatch may have destroyed or switched off the object.
    if (go->destroyed() || !go->activeInHierarchy()) return;
    Collision2D c;
    c.gameObject = other->gameObject();
    c.collider = other;
    c.otherCollider = self;
    c.rigidbody = other->attachedRigidbody();
    c.point = point;
    c.relativeVelocity = relativeVelocity;
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {  // a handler may add components
        Behaviour* b = comps[i]->AsBehaviour();
        // Asked for each behaviour in turn, as a handler before it may have disabled it.
        if (!b || !b->isActiveAndEnabled()) continue;
        if (enter)
            b->OnCollisionEnter2D(c);
        else
            b->OnCollisionExit2D(c);
    }
}

}  // namespace

void PhysicsWorld::Deliver(const Pair& p, bool enter) {
    // Copies: a handler may end contacts, which only appends to events_, but keep the pair's
    // data independent of pairs_ all the same.
    const Ref<Collider2D> ra = p.a, rb = p.b;
    const Vec2 point = enter ? p.point : Vec2{};
    const Vec2 rv = enter ? p.relativeVelocity : Vec2{};
    // When either collider is gone, neither side is told, not even of the exit.
    if (!ra || !rb) return;
    Send(ra.get(), rb.get(), point, rv, enter);
    // The handlers just called may have destroyed either collider.
    if (!ra || !rb) return;
    // If A sees B arrive at (0, -5), B sees A arrive at (0, 5).
    Send(rb.get(), ra.get(), point, -rv, enter);
}

// ---------------------------------------------------------------- queries

std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vec2 world) const {
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* f) override {
            auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
            // The box query reports fixtures that are merely near, so TestPoint decides. A
            // collider with several fixtures is listed once. Edge shapes contain no point, so an
            // EdgeCollider2D is not found here.
            if (c && c->isActiveAndEnabled() && f->TestPoint(p) &&
                std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
            return true;
        }
    } q;
    q.p = ToB2(world);
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    b2_->QueryAABB(&q, box);
    // The query's order depends on Box2D's inner tree; sorting by serial makes it the order of
    // registration.
    std::sort(q.found.begin(), q.found.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->serial_ < b->serial_; });
    return q.found;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircle(Vec2 center, float radius) const {
    struct Query : b2QueryCallback {
        b2CircleShape circle;
        b2Transform at;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* f) override {
            auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
            if (!c || !c->isActiveAndEnabled() ||
                std::find(found.begin(), found.end(), c) != found.end())
                return true;
            const b2Shape* shape = f->GetShape();
            for (int child = 0; child < shape->GetChildCount(); ++child) {
                // Tests the true shapes, since the box query lets in fixtures near the circle's
                // corners; one overlapping child is enough.
                if (b2TestOverlap(&circle, 0, shape, child, at, f->GetBody()->GetTransform())) {
                    found.push_back(c);
                    break;
                }
            }
            return true;
        }
    } q;
    // A negative radius counts as zero.
    q.circle.m_radius = std::max(radius, 0.f);
    q.at.Set(ToB2(center), 0);
    b2AABB box;
    box.lowerBound = ToB2(center) - b2Vec2(q.circle.m_radius, q.circle.m_radius);
    box.upperBound = ToB2(center) + b2Vec2(q.circle.m_radius, q.circle.m_radius);
    b2_->QueryAABB(&q, box);
    std::sort(q.found.begin(), q.found.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->serial_ < b->serial_; });
    return q.found;
}

}  // namespace zv
