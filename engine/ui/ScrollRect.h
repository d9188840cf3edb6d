#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class RectTransform;
class Transform;
struct PointerEventData;

/// A scroll view: dragging inside its viewport moves its content, which glides on after the
/// release and is held to its limits (the content keeps covering the viewport; content shorter
/// than the viewport is pinned to its top, or its left edge horizontally).
///
/// Only the scroll view's own movement is limited: while it is dragged and while it glides
/// after a release (including the elastic return). Code that moves the content itself (a level
/// scrolling its board) is never pulled back, and a drag or glide carries on from wherever code
/// put the content. Positions and velocities are in the units of the content's parent.
///
/// Content without a RectTransform has no bounds: it scrolls freely, without limits. The glide
/// runs on real time, so a scroll view still scrolls while the game is paused.
class ScrollRect : public Component {
  public:
    enum class MovementType {
        Unrestricted,  ///< no limits
        Elastic,       ///< may be pulled past the limits, springs back after the release
        Clamped        ///< stops at the limits
    };

    /// Drags move the content vertically. While off, vertical drags do nothing.
    bool vertical = true;
    bool horizontal = false;
    MovementType movementType = MovementType::Elastic;
    /// Time for the elastic return, in seconds (roughly).
    float elasticity = 0.1f;
    /// Glide on after a release.
    bool inertia = true;
    /// The share of the glide velocity left after one second.
    float decelerationRate = 0.135f;

    void SetContent(Transform* content);
    void SetContent(RectTransform* content);
    Transform* content() const;
    /// The rectangle the content is seen through: the one set, else this object's.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v);
    /// Ends the glide at once.
    void StopMovement();
    bool dragging() const { return dragging_; }

    /// 0 with the content's bottom edge at the viewport's bottom, 1 with its top edge at the
    /// viewport's top (1 when the content is not taller than the viewport).
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    /// 0 with the content's left edge at the viewport's left, 1 with its right at the right.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);

    /// Whether a screen point falls inside the viewport.
    bool ViewportContainsScreenPoint(Vec2 screen) const;

    /// The gesture, as the input router hands it over.
    void OnBeginDrag(const PointerEventData& e);
    void OnDrag(const PointerEventData& e);
    void OnEndDrag(const PointerEventData& e);

    enum class DragStep { Begin, Move, End };
    /// Told of every step of a drag that the scroll view acts on, after it has: a recording of
    /// the player's gestures hands the same events back to OnBeginDrag, OnDrag and OnEndDrag.
    std::function<void(DragStep, const PointerEventData&)> onDragStep;

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Bounds {
        Vec2 min, max;
    };
    bool ContentBounds(Bounds& out) const;
    bool ViewBounds(Bounds& out) const;
    // How far the content must move to be within its limits, were it shifted by `shift`.
    Vec2 LimitOffset(Vec2 shift) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
    Vec2 ScreenToParent(Vec2 screen) const;
    Vec2 ContentPosition() const;
    void MoveContent(Vec2 to);
    void LateStep();

    Ref<GameObject> content_;
    Ref<RectTransform> viewport_;
    Vec2 velocity_{};
    bool dragging_ = false;
    bool gliding_ = false;
    Vec2 lastPointer_{};    // in the content's parent units
    Vec2 unlimited_{};      // where the drag would have put the content without limits
    Vec2 lastWritten_{};    // where the scroll view last put the content
    Vec2 frameDragMove_{};  // drag movement this frame, for the release velocity
    int hook_ = 0;
};

}  // namespace zv
