/*
 * Derives UI rectangles from the parent's rect and keeps each transform's local position in step
 * with it. Sizes are computed on demand up the parent chain, while positions live in the Transform
 * and are corrected by CatchIn when the anchor reference has moved. Setters that affect the
 * reference read the anchored position first, change their value, then let Place write the
 * position back. Tree runs the same pass over a cached flat list.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace zv {

Rect RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    if (!parent) return {};
    if (auto* rt = parent->gameObject()->GetComponent<RectTransform>()) return rt->rect();
    if (parent->gameObject()->GetComponent<Canvas>()) return Canvas::rect();
    return {};
}

Vec2 RectTransform::SizeIn(Rect parent) const {
    // A parent 800 wide with anchors 0.25 to 0.75 and a sizeDelta of 20 gives 400 + 20 = 420.
    return parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::RectIn(Rect parent) const {
    Vec2 s = SizeIn(parent);
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::size() const {
    return SizeIn(parentRect());
}

Rect RectTransform::rect() const {
    return RectIn(parentRect());
}

Vec2 RectTransform::Reference(Rect parent) const {
    // For a parent spanning -400 to 400 with anchors 0.25 to 0.75 and pivot 0.5, the minimum is
    // -200 and the span 400, so the reference is 0.
    Vec2 min = parent.min() + parent.size() * anchorMin_;
    Vec2 span = parent.size() * (anchorMax_ - anchorMin_);
    return min + span * pivot_;
}

void RectTransform::Catch() {
    CatchIn(parentRect());
}

void RectTransform::CatchIn(Rect parentRect) {
    const Transform* parent = transform().parent();
    Vec2 local = transform().localPosition().xy();
    Vec2 ref = Reference(parentRect);
    if (!laidOut_ || parent != laidParent_) {
        // First contact, or a new parent: when the local position is unchanged the object was
        // moved over keeping its local layout, so it keeps its anchored position below; when it
        // changed, its world pose was kept and the transform as it stands is the truth.
        bool keepAnchored = laidOut_ && local == laidLocal_;
        laidOut_ = true;
        laidParent_ = parent;
        if (!keepAnchored) {
            reference_ = ref;
            laidLocal_ = local;
            return;
        }
    }
    // Shifting by the change in reference preserves the anchored position: if the reference goes
    // from 100 to 150, a local position of 110 becomes 160 and stays 10 away.
    if (ref != reference_) {
        local = ref + (local - reference_);
        reference_ = ref;
        Vec3 p = transform().localPosition();
        transform().SetLocalPosition({local.x, local.y, p.z});
    }
    // Recorded even when the reference stood still, so a direct move of the transform is not
    // mistaken for a change made by a later reparenting.
    laidLocal_ = local;
}

// Overwrites the stored reference, so callers must read the old anchored position before they
// change an anchor or the pivot.
void RectTransform::Place(Vec2 anchored) {
    laidOut_ = true;
    laidParent_ = transform().parent();
    reference_ = Reference(parentRect());
    laidLocal_ = reference_ + anchored;
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({laidLocal_.x, laidLocal_.y, p.z});
}

Vec2 RectTransform::anchoredPosition() {
    Catch();
    return transform().localPosition().xy() - reference_;
}

Vec2 RectTransform::offsetMin() {
    return anchoredPosition() - sizeDelta_ * pivot_;
}

Vec2 RectTransform::offsetMax() {
    return anchoredPosition() + sizeDelta_ * (Vec2{1, 1} - pivot_);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Vec2 a = anchoredPosition();
    anchorMin_ = v;
    Place(a);
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Vec2 a = anchoredPosition();
    anchorMax_ = v;
    Place(a);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Vec2 a = anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    Place(a);
}

void RectTransform::SetPivot(Vec2 v) {
    Vec2 a = anchoredPosition();
    pivot_ = v;
    Place(a);
}

void RectTransform::SetSizeDelta(Vec2 v) {
    // The reference does not depend on the object's own size, so no Place is needed after the
    // change.
    Catch();
    sizeDelta_ = v;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Catch();
    Place(v);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 a = anchoredPosition();
    // Moving the lower-left edge changes the size and shifts the pivot by its share. With pivot
    // 0.5, sizeDelta 100 and anchored position 0, setting -30 gives shift 20, sizeDelta 80 and
    // position 10, so the other edge stays at 50.
    Vec2 shift = v - (a - sizeDelta_ * pivot_);
    sizeDelta_ -= shift;
    Place(a + shift * (Vec2{1, 1} - pivot_));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 a = anchoredPosition();
    // The mirror case: with the same start, setting 70 gives sizeDelta 120 and position 10, and
    // the lower edge stays at -50.
    Vec2 shift = v - (a + sizeDelta_ * (Vec2{1, 1} - pivot_));
    sizeDelta_ += shift;
    Place(a + shift * pivot_);
}

void RectTransform::Layout() {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
            // Only the nearest ancestor with a rect is called, as its own Layout climbs further.
            // It must finish before Catch reads the parent's rect.
            rt->Layout();
            break;
        }
    Catch();
}

void RectTransform::LayoutTree(Transform& root) {
    GameObject* obj = root.gameObject();
    if (!obj->activeInHierarchy() || obj->destroyed()) return;
    if (auto* rt = obj->GetComponent<RectTransform>()) rt->Catch();
    for (Transform* child : root.children())
        LayoutTree(*child);
}

bool RectTransform::Tree::Current(const Transform& root) const {
    // The nodes hold raw pointers, so the life tokens are checked as well as the tree version
    // before a cached list is used again.
    if (&root != root_ || root.treeVersion() != version_) return false;
    for (const Node& n : nodes_)
        if (n.life.expired()) return false;  // freed at a frame's end
    return true;
}

void RectTransform::Tree::Add(Transform& t, int parent) {
    GameObject* obj = t.gameObject();
    nodes_.push_back({obj->LifeToken(), obj, obj->GetComponent<RectTransform>(),
                      obj->GetComponent<Canvas>() != nullptr, parent});
    // The node is pushed before its children, which gives the parents-first order. Children store
    // an index because the vector may reallocate while they are added.
    const int self = static_cast<int>(nodes_.size()) - 1;
    for (Transform* child : t.children())
        Add(*child, self);
}

void RectTransform::Tree::Rebuild(Transform& root) {
    nodes_.clear();
    root_ = &root;
    version_ = root.treeVersion();
    Add(root, -1);
    offered_.resize(nodes_.size());
    skip_.resize(nodes_.size());
}

void RectTransform::Tree::Layout(Transform& root) {
    if (!Current(root)) Rebuild(root);
    // Nodes come parents first, so each one finds its parent's results ready.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        // A skipped parent passes its flag down, so a whole inactive branch is left out, as
        // LayoutTree does by returning early.
        skip_[i] = (n.parent >= 0 && skip_[static_cast<size_t>(n.parent)]) ||
                   !n.object->activeInHierarchy() || n.object->destroyed();
        if (skip_[i]) continue;
        if (n.rect) {
            if (n.parent < 0) {
                n.rect->Catch();  // the root's parent lies outside the tree
                offered_[i] = n.rect->rect();
            } else {
                const Rect parent = offered_[static_cast<size_t>(n.parent)];
                n.rect->CatchIn(parent);
                offered_[i] = n.rect->RectIn(parent);
            }
        } else {
            // Matches parentRect: a RectTransform takes precedence, then a Canvas, and a plain
            // object offers an empty rect.
            offered_[i] = n.canvas ? Canvas::rect() : Rect{};
        }
    }
}

void RectTransform::LayoutAll(World& world) {
    for (Transform* root : world.roots())
        LayoutTree(*root);
}

std::array<Vec2, 4> RectTransform::WorldCorners() {
    // Layout can move this object and its ancestors, so it comes before the rect and the transform
    // are read.
    Layout();
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint(r.min()), t.TransformPoint({r.x, r.y + r.height}),
            t.TransformPoint(r.max()), t.TransformPoint({r.x + r.width, r.y})};
}

Rect RectTransform::ScreenRect() {
    auto corners = WorldCorners();
    Vec2 lo = Canvas::WorldToScreen(corners[0]), hi = lo;
    for (Vec2 c : corners) {
        Vec2 s = Canvas::WorldToScreen(c);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) {
    Layout();
    return rect().Contains(transform().InverseTransformPoint(Canvas::ScreenToWorld(screen)));
}

}  // namespace zv
