/*
 * Moves content with pointer drags and lets it glide on after the release. OnBeginDrag records the
 * start, OnDrag turns pointer steps into content positions and OnEndDrag starts the glide.
 * LateStep, hooked into the Late phase while the component is enabled, smooths the velocity during
 * a drag and moves the content afterwards. Limits come from LimitOffset, which compares content
 * and viewport boxes in the space of the content's parent. Writes to the content go through
 * MoveContent, so that moves made by other code can be told apart.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zv {

namespace {

float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// How far an overstretched drag shows: it grows ever slower as the pull gets longer.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return overStretch;
    // The result approaches viewSize but never reaches it: in a view of 100, a pull of 100 shows
    // as about 35 and a pull of 1000 as about 85.
    float pulled = 1.f - 1.f / (std::fabs(overStretch) * 0.55f / viewSize + 1.f);
    return pulled * viewSize * (overStretch < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target`, which never overshoots it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // The polynomial approximates e^x, so this stands in for exp(-x) and stays stable for long
    // frames.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step has crossed the target: going from 0 to 10 and landing on 10.2 is snapped
    // to 10 and the spring stops.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

struct Box {
    // The box starts inverted, so the first point added sets both corners.
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    void Add(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
};

}  // namespace

void ScrollRect::SetContent(Transform* content) {
    content_ = content ? content->gameObject() : nullptr;
    // A drag in progress ends here, since its stored positions are in the units of the old
    // content's parent.
    dragging_ = false;
    StopMovement();
}

void ScrollRect::SetContent(RectTransform* content) {
    SetContent(content ? &content->transform() : nullptr);
}

Transform* ScrollRect::content() const {
    GameObject* obj = content_.get();
    // An object marked destroyed counts as no content, even while the reference still yields it.
    return obj && !obj->destroyed() ? &obj->transform() : nullptr;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport;
}

void ScrollRect::SetVelocity(Vec2 v) {
    velocity_ = v;
    // During a drag the glide stays off, because OnEndDrag turns it on at the release.
    if (!dragging_ && (v.x != 0 || v.y != 0)) gliding_ = true;
}

void ScrollRect::StopMovement() {
    velocity_ = {};
    gliding_ = false;
}

Vec2 ScrollRect::ScreenToParent(Vec2 screen) const {
    Vec2 world = Canvas::ScreenToWorld(screen);
    Transform* c = content();
    Transform* parent = c ? c->parent() : nullptr;
    return parent ? parent->InverseTransformPoint(world) : world;
}

Vec2 ScrollRect::ContentPosition() const {
    Transform* c = content();
    return c ? c->localPosition().xy() : Vec2{};
}

void ScrollRect::MoveContent(Vec2 to) {
    Transform* c = content();
    if (!c) return;
    Vec3 p = c->localPosition();
    c->SetLocalPosition({to.x, to.y, p.z});
    // OnDrag compares this with the actual position to find out how far other code has moved the
    // content.
    lastWritten_ = to;
}

bool ScrollRect::ContentBounds(Bounds& out) const {
    Transform* c = content();
    if (!c) return false;
    auto* rt = c->gameObject()->GetComponent<RectTransform>();
    if (!rt) return false;
    rt->Layout();
    Rect r = rt->rect();
    // The rect's corners go through the content's own position, angle and scale, so turned or
    // scaled content gets an upright box in its parent's space.
    Affine2D local = Affine2D::Trs(c->localPosition().xy(), c->localAngle(), c->localScale().xy());
    Box box;
    for (Vec2 p : {r.min(), r.max(), Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y}})
        box.Add(local.Apply(p));
    out = {box.min, box.max};
    return true;
}

bool ScrollRect::ViewBounds(Bounds& out) const {
    RectTransform* vp = viewport();
    Transform* c = content();
    if (!vp || !c) return false;
    Transform* parent = c->parent();
    Box box;
    for (Vec2 corner : vp->WorldCorners())
        box.Add(parent ? parent->InverseTransformPoint(corner) : corner);
    out = {box.min, box.max};
    return true;
}

Vec2 ScrollRect::LimitOffset(Vec2 shift) const {
    Bounds c, v;
    if (movementType == MovementType::Unrestricted || !ContentBounds(c) || !ViewBounds(v))
        return {};
    c.min += shift;
    c.max += shift;
    Vec2 off;
    if (vertical) {
        float cs = c.max.y - c.min.y, vs = v.max.y - v.min.y;
        // With a view from 0 to 100 and content from -220 to 80, the top falls short by 20, so the
        // offset is 20. Short content is pinned even when it lies wholly inside the view.
        if (cs <= vs || c.max.y < v.max.y)
            off.y = v.max.y - c.max.y;  // too short: pinned to the top
        else if (c.min.y > v.min.y)
            off.y = v.min.y - c.min.y;
    }
    if (horizontal) {
        float cs = c.max.x - c.min.x, vs = v.max.x - v.min.x;
        if (cs <= vs || c.min.x > v.min.x)
            off.x = v.min.x - c.min.x;  // too narrow: pinned to the left
        else if (c.max.x < v.max.x)
            off.x = v.max.x - c.max.x;
    }
    return off;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds c, v;
    if (!ContentBounds(c) || !ViewBounds(v)) return axis == 1 ? 1.f : 0.f;
    float cs = At(c.max, axis) - At(c.min, axis), vs = At(v.max, axis) - At(v.min, axis);
    if (cs <= vs) return axis == 1 ? 1.f : 0.f;
    // Content from -100 to 200 in a view from 0 to 100 gives (0 + 100) / (300 - 100) = 0.5. The
    // early return above keeps the divisor positive.
    return (At(v.min, axis) - At(c.min, axis)) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    Bounds c, v;
    if (!ContentBounds(c) || !ViewBounds(v)) return;
    float cs = At(c.max, axis) - At(c.min, axis), vs = At(v.max, axis) - At(v.min, axis);
    if (cs <= vs) return;
    // The inverse of NormalizedPosition: for the same boxes, value 1 wants the content's minimum
    // at -200, which puts its top at 100. The value is not clamped, so one outside 0 to 1 goes
    // past the limits.
    float wantedMin = At(v.min, axis) - value * (cs - vs);
    Vec2 pos = ContentPosition();
    At(pos, axis) += wantedMin - At(c.min, axis);
    MoveContent(pos);
}

float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedPosition(1);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition(1, value);
}

float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition(0, value);
}

bool ScrollRect::ViewportContainsScreenPoint(Vec2 screen) const {
    RectTransform* vp = viewport();
    return vp && vp->ContainsScreenPoint(screen);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!isActiveAndEnabled() || !content()) return;
    dragging_ = true;
    StopMovement();
    lastPointer_ = ScreenToParent(e.position);
    // Both start equal to the real position, so the first OnDrag sees no outside movement unless
    // code moves the content in between.
    unlimited_ = lastWritten_ = ContentPosition();
    frameDragMove_ = {};
    if (onDragStep) onDragStep(DragStep::Begin, e);
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || !content()) return;
    Vec2 p = ScreenToParent(e.position);
    Vec2 move = p - lastPointer_;
    lastPointer_ = p;
    Vec2 cur = ContentPosition();
    unlimited_ += cur - lastWritten_;  // code moved the content since: go on from there
    if (!horizontal) {
        move.x = 0;
        // A locked axis follows the content, so turning it on in mid-drag causes no jump.
        unlimited_.x = cur.x;
    }
    if (!vertical) {
        move.y = 0;
        unlimited_.y = cur.y;
    }
    unlimited_ += move;
    Vec2 target = unlimited_;
    // The offset is measured for the unlimited position, so pointer travel past a limit is
    // remembered and must be undone before the content leaves that limit.
    Vec2 off = LimitOffset(unlimited_ - cur);
    target += off;
    if (movementType == MovementType::Elastic) {
        Bounds v;
        if (ViewBounds(v)) {
            Vec2 size = v.max - v.min;
            // The offset points back towards the limit, so subtracting the damped part leaves some
            // of the pull visible. Pulled 50 past the limit in a view of 100, the content shows
            // about 22 past it.
            if (off.x != 0) target.x -= RubberDelta(off.x, size.x);
            if (off.y != 0) target.y -= RubberDelta(off.y, size.y);
        }
    }
    frameDragMove_ += target - cur;
    MoveContent(target);
    if (onDragStep) onDragStep(DragStep::Move, e);
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
    if (!dragging_) return;
    dragging_ = false;
    float dt = gameObject()->world().unscaledDeltaTime();
    // Blends in movement that LateStep has not yet consumed; a release without new movement keeps
    // the velocity as it is. At dt 0.02 the new speed weighs 20%, and from 0.1 on it replaces the
    // old one.
    if (dt > 0 && (frameDragMove_.x != 0 || frameDragMove_.y != 0))
        velocity_ = velocity_ + (frameDragMove_ / dt - velocity_) * std::min(1.f, dt * 10.f);
    frameDragMove_ = {};
    // Set even at zero velocity, since content pulled past an elastic limit still has to spring
    // back.
    gliding_ = true;
    if (onDragStep) onDragStep(DragStep::End, e);
}

void ScrollRect::OnEnable() {
    // The hook captures this object, so OnDisable has to remove it.
    hook_ = gameObject()->world().AddHook(Phase::Late, [this] { LateStep(); });
}

void ScrollRect::OnDisable() {
    if (hook_) gameObject()->world().RemoveHook(hook_);
    hook_ = 0;
    dragging_ = false;
    StopMovement();
}

void ScrollRect::LateStep() {
    float dt = gameObject()->world().unscaledDeltaTime();
    if (!content()) {
        dragging_ = false;
        StopMovement();
        return;
    }
    // Without elapsed time there is no speed to derive, and the drag movement is kept for a later
    // step.
    if (dt <= 0) return;
    if (dragging_) {
        // The release velocity follows the drag smoothly, so one jerky frame does not fling.
        velocity_ = velocity_ + (frameDragMove_ / dt - velocity_) * std::min(1.f, dt * 10.f);
        frameDragMove_ = {};
        return;
    }
    if (!gliding_) return;

    // One screen unit in the content's parent units: the scale of "slow" and "close enough".
    float unit = (ScreenToParent({1, 0}) - ScreenToParent({0, 0})).Length();
    float stopSpeed = unit, closeEnough = 0.01f * unit;
    Vec2 cur = ContentPosition();
    Vec2 pos = cur;
    // Measured from where the content is now, so a glide takes account of moves made by other
    // code.
    Vec2 off = LimitOffset({});
    for (int a = 0; a < 2; ++a) {
        float& v = At(velocity_, a);
        if (!(a == 0 ? horizontal : vertical)) {
            v = 0;
            continue;
        }
        float o = At(off, a);
        // A tiny remainder is closed at once, as the spring alone would only creep towards it.
        if (std::fabs(o) < closeEnough) {
            At(pos, a) += o;
            o = 0;
        }
        if (movementType == MovementType::Elastic && o != 0) {
            At(pos, a) = SmoothDamp(At(cur, a), At(cur, a) + o, v, elasticity, dt);
            if (std::fabs(v) < stopSpeed) v = 0;
        } else if (inertia) {
            // The power makes the slowdown independent of frame rate: at 0.135 per second, half a
            // second leaves about 37% of the speed, whether in one step or many.
            v *= std::pow(decelerationRate, dt);
            if (std::fabs(v) < stopSpeed) v = 0;
            At(pos, a) += v * dt;
        } else {
            v = 0;
        }
    }
    if (movementType == MovementType::Clamped) {
        // Checks the position about to be written, so a clamped glide does not show past the edge,
        // and the axis that hit it loses its speed.
        Vec2 clamp = LimitOffset(pos - cur);
        pos += clamp;
        if (clamp.x != 0) velocity_.x = 0;
        if (clamp.y != 0) velocity_.y = 0;
    }
    MoveContent(pos);

    // Measured again after the move. The glide ends only when both axes are still and nearly
    // within limits, and the last write closes the remaining gap.
    Vec2 rest = movementType == MovementType::Elastic ? LimitOffset({}) : Vec2{};
    if (velocity_.x == 0 && velocity_.y == 0 && std::fabs(rest.x) < closeEnough &&
        std::fabs(rest.y) < closeEnough) {
        MoveContent(ContentPosition() + rest);
        gliding_ = false;
    }
}

}  // namespace zv
