#pragma once
#include "engine/render/ClipRegion.h"

namespace zv {

/// Clips its object's subtree to the object's RectTransform rect, for drawing and for the
/// pointer alike: put it on a scroll view's viewport.
class RectMask2D : public ClipRegion {
  public:
    Rect WorldClipRect() const override;
};

}  // namespace zv
