/*
 * Works out the rectangle a picture covers in its object's local space and draws a sprite or a
 * plain rectangle there. Draw goes through DrawRect, which starts from LocalRect and then applies
 * the aspect fit and the state scale, both about the centre.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/RenderContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zv {

Rect Image::LocalRect() const {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) return rt->rect();
    if (!sprite) return {};
    Vec2 size = sprite->size();
    // Sprite sizes are canvas units; away from a canvas the object's units are world units.
    if (!Canvas::Of(gameObject())) size = size * (20.f / Canvas::kHeight);
    Vec2 pivot = sprite->pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect Image::DrawRect() const {
    Rect r = LocalRect();
    // The size checks keep zero out of the divisions below. A square sprite in a 200 x 100 rect
    // has aspect 1 against 2, so it becomes 100 x 100 with 50 units free on either side.
    if (preserveAspect && sprite && sprite->size().x > 0 && sprite->size().y > 0 && r.width > 0 &&
        r.height > 0) {
        float aspect = sprite->size().x / sprite->size().y;
        Vec2 fit = r.width / r.height > aspect ? Vec2{r.height * aspect, r.height}
                                               : Vec2{r.width, r.width / aspect};
        Vec2 c = r.center();
        r = {c.x - fit.x * 0.5f, c.y - fit.y * 0.5f, fit.x, fit.y};
    }
    if (stateScale_ != 1) {
        Vec2 c = r.center();
        Vec2 s = r.size() * stateScale_;
        r = {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
    }
    return r;
}

void Image::SetStateLook(Color tint, float scale) {
    stateTint_ = tint;
    stateScale_ = scale;
}

void Image::Draw(RenderContext& ctx) {
    // Layout may move the transform, so it has to run before LocalToWorld is read below.
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->Layout();
    Color c = color_;
    c = {c.r * stateTint_.r, c.g * stateTint_.g, c.b * stateTint_.b, c.a * stateTint_.a};
    if (c.a <= 0) return;
    Rect r = DrawRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Affine2D& m = transform().LocalToWorld();
    if (sprite)
        ctx.DrawSprite(*sprite, m, r, c);
    else
        ctx.DrawRect(m, r, c);
}

}  // namespace zv
