#pragma once
#include <memory>

#include "engine/render/Drawable.h"

namespace zv {

class Sprite;

/// Draws a sprite at its own size in the object's local units, placed by the sprite's pivot
/// at the object's origin: the drawable for world objects that are not UI. Its colour tints
/// and fades it.
class SpriteRenderer : public Graphic {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> s) : sprite(std::move(s)) {}

    std::shared_ptr<Sprite> sprite;
    bool flipX = false;  ///< mirrored left to right about the pivot
    bool flipY = false;  ///< mirrored top to bottom about the pivot

    /// The sprite's rectangle in local units (empty without a sprite).
    Rect LocalRect() const;

    void Draw(RenderContext& ctx) override;
};

}  // namespace zv
