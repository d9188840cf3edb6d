/*
 * Keeps each object's local pose as the source of truth and works out its world pose on demand.
 * Setters that change a local value call Invalidate, which marks the whole subtree stale; the next
 * LocalToWorld rebuilds the cached map, angle and z from the parent chain. World setters convert
 * into the parent's space and go through the local ones. Hierarchy edits keep parent_ and the
 * sibling lists in step and grow the tree versions.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zv {

// Descends even into children that are already dirty, because their versions must grow with every
// change above them.
void Transform::Invalidate() {
    dirty_ = true;
    ++version_;
    for (Transform* c : children_)
        c->Invalidate();
}

void Transform::TreeChanged() {
    for (Transform* t = this; t; t = t->parent_)
        ++t->treeVersion_;
}

const Affine2D& Transform::LocalToWorld() const {
    if (dirty_) {
        Affine2D local = Affine2D::Trs(localPosition_.xy(), localAngle_, localScale_.xy());
        if (parent_) {
            // This call also refreshes the parent's worldAngle_ and worldZ_, which the next two
            // lines read directly. Depth only adds up; scale and rotation do not touch it.
            world_ = parent_->LocalToWorld() * local;
            worldAngle_ = parent_->worldAngle_ + localAngle_;
            worldZ_ = parent_->worldZ_ + localPosition_.z;
        } else {
            world_ = local;
            worldAngle_ = localAngle_;
            worldZ_ = localPosition_.z;
        }
        dirty_ = false;
    }
    return world_;
}

void Transform::SetLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    Invalidate();
}

Vec3 Transform::position() const {
    const Affine2D& m = LocalToWorld();
    return {m.tx, m.ty, worldZ_};
}

void Transform::SetPosition(Vec3 p) {
    if (!parent_) return SetLocalPosition(p);
    Vec2 local = parent_->InverseTransformPoint(p.xy());
    // worldZ_ is valid only after LocalToWorld has run, so the parent is brought up to date before
    // its depth is subtracted.
    parent_->LocalToWorld();
    SetLocalPosition({local.x, local.y, p.z - parent_->worldZ_});
}

void Transform::SetLocalAngle(float degrees) {
    if (degrees == localAngle_) return;
    localAngle_ = degrees;
    Invalidate();
}

float Transform::angle() const {
    LocalToWorld();
    return worldAngle_;
}

void Transform::SetAngle(float degrees) {
    SetLocalAngle(parent_ ? degrees - parent_->angle() : degrees);
}

float Transform::eulerZ() const {
    // fmod keeps the sign of its input: -450 gives -90, which becomes 270.
    float a = std::fmod(angle(), 360.f);
    return a < 0 ? a + 360.f : a;
}

void Transform::SetUp(Vec2 direction) {
    if (direction.x == 0 && direction.y == 0) return;
    // atan2 measures from the x axis while up is the y axis, hence the 90 degrees less: direction
    // (1, 0) gives -90.
    SetAngle(std::atan2(direction.y, direction.x) * kRadToDeg - 90.f);
}

void Transform::SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Invalidate();
}

Vec2 Transform::lossyScale() const {
    Vec2 s = localScale_.xy();
    for (const Transform* p = parent_; p; p = p->parent_)
        s = s * p->localScale_.xy();
    return s;
}

// The list follows parent_, so the same call names a different list once parent_ changes; root
// objects share the world's list.
std::vector<Transform*>& Transform::SiblingList() {
    return parent_ ? parent_->children_ : gameObject_->world().roots_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent; meeting this object there would close a loop and make every
    // walk up the chain endless.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Print("SetParent refused: " + gameObject_->name() +
                       " cannot become a child of its own descendant");
            return;
        }
    // The world pose has to be read while the old parent is still in place.
    Vec3 worldPos = position();
    float worldAngle = angle();
    Vec2 worldScale = lossyScale();
    // Called on both sides of the move, so that the old ancestors and the new ones each see their
    // tree version grow.
    TreeChanged();
    auto& oldList = SiblingList();
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    parent_ = parent;
    SiblingList().push_back(this);
    TreeChanged();
    if (worldPositionStays) {
        Vec2 ps = parent ? parent->lossyScale() : Vec2{1, 1};
        // Divides the parent's scale out: a world scale of 6 under a parent of 2 becomes 3. A zero
        // parent scale gives 0 rather than a division by zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       localScale_.z};
        localAngle_ = parent ? worldAngle - parent->angle() : worldAngle;
        Invalidate();
        SetPosition(worldPos);
    }
    // Needed when the local values were kept, since the world pose then changes with the parent
    // although no setter ran.
    Invalidate();
    gameObject_->UpdateActive(parent ? parent->gameObject_->activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    auto& list = const_cast<Transform*>(this)->SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The object is already out of the list, so size() is the last slot: among three siblings, two
    // remain and index 2 puts it at the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    if (parent_) parent_->TreeChanged();
}

void Transform::SetAsLastSibling() {
    // Relies on the clamp in SetSiblingIndex to turn the huge index into the last place.
    SetSiblingIndex(1 << 30);
}

// Takes the first child with a matching name at each level and never backtracks to a later
// namesake. An empty path returns this object; a missing name returns null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject_->name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at the object itself, so it counts as its own child here.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

}  // namespace zv
