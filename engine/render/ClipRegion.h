#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

/// A component that clips the drawing of its object's subtree (the object's own drawables
/// included) to a rectangle: a scroll view's viewport, say.
class ClipRegion : public Component {
  public:
    /// The clip rectangle in world units (the bounding box when the object is turned).
    virtual Rect WorldClipRect() const = 0;
};

}  // namespace zv
