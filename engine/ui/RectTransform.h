#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

class Transform;
class World;

/// The rectangle of a UI object, placed relative to its parent's rectangle (the parent's
/// RectTransform, or the Canvas on the parent).
///
/// The anchor rectangle is the part anchorMin..anchorMax (fractions 0..1) of the parent's rect.
/// The object's size is the anchor rectangle's size plus sizeDelta, and its pivot point sits at
/// anchorRect.min + anchorRect.size x pivot + anchoredPosition, in the parent's local space. The
/// object's Transform local position IS that pivot point: the anchored position is read back from
/// the transform, so code that moves the transform directly moves the anchored position with it.
///
/// When the parent's rect changes, the children keep their anchored position (and their
/// transforms move): every read of this object's layout catches up with its parents, and a
/// layout pass (each Late phase, before input routing, before drawing) catches up every object.
/// A parent without a rect (no RectTransform and no Canvas) counts as a zero-size rect at its
/// origin, so there the anchored position is simply the local position.
///
/// Setting any of the layout values keeps the anchored position. The offsets are derived views
/// of the two edges: offsetMin = anchoredPosition - sizeDelta x pivot (lower-left edge from the
/// anchor rectangle's lower-left corner), offsetMax = anchoredPosition + sizeDelta x (1 - pivot);
/// setting one keeps the other.
class RectTransform : public Component {
  public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition();
    Vec2 offsetMin();
    Vec2 offsetMax();
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    /// Sets both anchors.
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    /// Size of the rectangle: the anchor rectangle's size plus sizeDelta.
    Vec2 size() const;
    /// The rectangle in this object's local space: (-pivot x size, size).
    Rect rect() const;
    /// The rectangle the parent offers: the parent's RectTransform rect, or its Canvas rect.
    Rect parentRect() const;

    /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> WorldCorners();
    /// The screen box of the corners (through the main camera).
    Rect ScreenRect();
    /// Whether a screen point falls inside the rectangle (exact for turned objects too).
    bool ContainsScreenPoint(Vec2 screen);

    /// Catches this object (and its ancestors) up with their parents' rects.
    void Layout();
    /// Lays out every active RectTransform in the world, parents first.
    static void LayoutAll(World& world);
    /// Lays out the active RectTransforms in a subtree, parents first.
    static void LayoutTree(Transform& root);

    /// The RectTransforms of one subtree, kept between changes of its shape (the root's tree
    /// version), so that laying them out every frame looks nothing up and works out each
    /// parent's rect once. A canvas keeps one for the objects under it.
    class Tree {
      public:
        /// Lays out the active RectTransforms under `root` (itself included), parents first:
        /// the same as LayoutTree(root).
        void Layout(Transform& root);

      private:
        struct Node {
            std::weak_ptr<char> life;  // the object's
            GameObject* object;
            RectTransform* rect;  // its RectTransform, or null
            bool canvas;          // it has a Canvas (and offers the canvas rect)
            int parent;           // index of the parent's node, -1 for the root
        };
        void Rebuild(Transform& root);
        void Add(Transform& t, int parent);
        bool Current(const Transform& root) const;

        const Transform* root_ = nullptr;
        uint32_t version_ = 0;
        std::vector<Node> nodes_;
        std::vector<Rect> offered_;  // per node, the rect it offers its children
        std::vector<uint8_t> skip_;  // per node, inactive or destroyed (itself or above)
    };

  private:
    // The size and local rect for a parent rect.
    Vec2 SizeIn(Rect parent) const;
    Rect RectIn(Rect parent) const;
    // Catch against a known parent rect.
    void CatchIn(Rect parent);
    // The pivot point's anchor reference (anchorRect.min + anchorRect.size x pivot) for a
    // parent rect.
    Vec2 Reference(Rect parent) const;
    void Catch();
    // Writes the transform for an anchored position against the current reference.
    void Place(Vec2 anchored);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // What the transform's local position was last laid out against: the anchor reference,
    // the parent it belonged to (compared, never followed), and the local position seen then.
    bool laidOut_ = false;
    Vec2 reference_{};
    const Transform* laidParent_ = nullptr;
    Vec2 laidLocal_{};
};

}  // namespace zv
