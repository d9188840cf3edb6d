/*
 * Turns a sprite's size and pivot into a local rectangle and passes it to the render context with
 * the object's transform and colour.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/RenderContext.h"

namespace zv {

Rect SpriteRenderer::LocalRect() const {
    if (!sprite) return {};
    Vec2 size = sprite->size(), pivot = sprite->pivot();
    // A 100 x 50 sprite with pivot (0.5, 0) gives (-50, 0, 100, 50): the pivot lands on the local
    // origin, so the flips in Draw mirror about it.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    if (!sprite) return;
    Affine2D m = transform().LocalToWorld();
    if (flipX || flipY) m = m * Affine2D::Trs({0, 0}, 0, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f});
    ctx.DrawSprite(*sprite, m, LocalRect(), color_);
}

}  // namespace zv
