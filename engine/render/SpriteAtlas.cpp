#include "engine/render/internal/SpriteAtlas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace zv {

namespace {

constexpr int kPad = 1;                 // each sprite's edge pixels repeated once around it
constexpr long kPixelSpriteIdle = 600;  // frames (10 s) before an undrawn pixel sprite is freed

// Cairo gives premultiplied colour; SDL blends straight alpha. `px` holds `h` rows of `w`
// pixels, `stride` pixels apart.
void Unpremultiply(uint32_t* px, int w, int h, int stride) {
    for (int y = 0; y < h; ++y)
        for (uint32_t *p = px + static_cast<ptrdiff_t>(y) * stride, *end = p + w; p < end; ++p) {
            const uint32_t v = *p, a = v >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            *p = (a << 24) | (un((v >> 16) & 0xff) << 16) | (un((v >> 8) & 0xff) << 8) |
                 un(v & 0xff);
        }
}

// Gives fully transparent pixels the colour of their visible neighbours, so that filtering at
// an edge blends towards the sprite's own colour instead of towards black. A bled pixel stays
// transparent, so it never counts as a neighbour itself.
void BleedEdges(uint32_t* px, int w, int h, int stride) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = px[static_cast<ptrdiff_t>(y) * stride + x];
            if (p >> 24) continue;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint32_t q = px[static_cast<ptrdiff_t>(ny) * stride + nx];
                    if (!(q >> 24)) continue;
                    r += (q >> 16) & 0xff;
                    g += (q >> 8) & 0xff;
                    b += q & 0xff;
                    ++n;
                }
            if (n) p = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
}

// Repeats the edge pixels of the `w` x `h` picture inside `px` (which is `pad` pixels larger on
// every side) into that margin.
void RepeatEdges(uint32_t* px, int w, int h, int pad) {
    const int ow = w + 2 * pad;
    for (int y = pad; y < pad + h; ++y) {
        uint32_t* row = px + static_cast<ptrdiff_t>(y) * ow;
        std::fill(row, row + pad, row[pad]);
        std::fill(row + pad + w, row + ow, row[pad + w - 1]);
    }
    for (int y = 0; y < pad; ++y) {
        std::copy_n(px + static_cast<ptrdiff_t>(pad) * ow, ow, px + static_cast<ptrdiff_t>(y) * ow);
        std::copy_n(px + static_cast<ptrdiff_t>(pad + h - 1) * ow, ow,
                    px + static_cast<ptrdiff_t>(pad + h + y) * ow);
    }
}

std::string NameOf(const Sprite& s) {
    return s.path().empty() ? std::string("(unnamed)") : "\"" + s.path() + "\"";
}

}  // namespace

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // Zero means no limit (the software renderer).
        int limit = std::min(info.max_texture_width ? info.max_texture_width : kMaxTextureSize,
                             info.max_texture_height ? info.max_texture_height : kMaxTextureSize);
        maxSide_ = std::min(kMaxTextureSize, limit);
        pageSize_ = std::min(2048, maxSide_);
    }
}

SpriteAtlas::~SpriteAtlas() {
    Clear();
}

void SpriteAtlas::Clear() {
    for (auto& [id, e] : entries_)
        if (e.ownTexture && e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    for (Page& p : pages_)
        SDL_DestroyTexture(p.texture);
    pages_.clear();
}

void SpriteAtlas::SetScale(float scale) {
    if (!(scale > 0) || scale == scale_) return;
    Clear();
    scale_ = scale;
}

void SpriteAtlas::EndFrame() {
    ++frame_;
    if (frame_ % 60) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        if (it->second.fromPixels && frame_ - it->second.lastUsed > kPixelSpriteIdle) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
}

const SpriteAtlas::Entry& SpriteAtlas::Get(const Sprite& sprite) {
    auto it = entries_.find(sprite.id());
    if (it == entries_.end()) it = entries_.emplace(sprite.id(), Make(sprite)).first;
    it->second.lastUsed = frame_;
    return it->second;
}

std::vector<uint32_t> SpriteAtlas::Rasterise(const Sprite& sprite, float scale, int maxSide,
                                             int* width, int* height) {
    return Rasterise(sprite, scale, maxSide, 0, width, height);
}

std::vector<uint32_t> SpriteAtlas::Rasterise(const Sprite& sprite, float scale, int maxSide,
                                             int pad, int* width, int* height) {
    *width = *height = 0;
    Vec2 size = sprite.size();
    if (!sprite.draw() || !(size.x > 0) || !(size.y > 0)) return {};
    scale = std::min(scale, static_cast<float>(maxSide) / std::max(size.x, size.y));
    int w = std::clamp(static_cast<int>(std::ceil(size.x * scale - 1e-3f)), 1, maxSide);
    int h = std::clamp(static_cast<int>(std::ceil(size.y * scale - 1e-3f)), 1, maxSide);
    // Cairo draws straight into the middle of the padded picture: no second copy of it.
    const int ow = w + 2 * pad, oh = h + 2 * pad;
    std::vector<uint32_t> px(static_cast<size_t>(ow) * oh, 0);
    uint32_t* inner = px.data() + static_cast<ptrdiff_t>(pad) * ow + pad;
    cairo_surface_t* surf = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(inner), CAIRO_FORMAT_ARGB32, w, h, ow * 4);
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        return {};
    }
    cairo_t* cr = cairo_create(surf);
    cairo_scale(cr, w / static_cast<double>(size.x), h / static_cast<double>(size.y));
    sprite.draw()(cr, size.x, size.y);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
    Unpremultiply(inner, w, h, ow);
    BleedEdges(inner, w, h, ow);
    if (pad > 0) RepeatEdges(px.data(), w, h, pad);
    *width = w;
    *height = h;
    return px;
}

SDL_Texture* SpriteAtlas::NewTexture(int w, int h) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Print("Sprite texture " + std::to_string(w) + "x" + std::to_string(h) +
                   " could not be made: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

bool SpriteAtlas::Place(int w, int h, Page** page, SDL_Point* at) {
    for (Page& p : pages_) {
        // The lowest shelf that takes the box without wasting more than half its height.
        Shelf* best = nullptr;
        for (Shelf& s : p.shelves)
            if (h <= s.height && h * 2 >= s.height && s.x + w <= pageSize_ &&
                (!best || s.height < best->height))
                best = &s;
        if (!best && p.nextY + h <= pageSize_) {
            p.shelves.push_back({p.nextY, h, 0});
            p.nextY += h;
            best = &p.shelves.back();
        }
        if (best) {
            *page = &p;
            *at = {best->x, best->y};
            best->x += w;
            return true;
        }
    }
    // A new page is not cleared: only the sprites placed on it are ever read, each inside its
    // repeated edge.
    Page p;
    p.texture = NewTexture(pageSize_, pageSize_);
    if (!p.texture) return false;
    pages_.push_back(std::move(p));
    return Place(w, h, page, at);
}

SpriteAtlas::Entry SpriteAtlas::Make(const Sprite& sprite) {
    Entry e;
    int w = 0, h = 0;
    // The sprite with its edge pixels repeated around it, so that filtering at its border never
    // reads a neighbour on the page.
    std::vector<uint32_t> padded;
    if (sprite.pixels()) {
        e.fromPixels = true;
        Rect cut = sprite.pixelRect();
        w = static_cast<int>(cut.width);
        h = static_cast<int>(cut.height);
        if (w > maxSide_ || h > maxSide_) {
            Log::Print("Sprite " + NameOf(sprite) + " is too large to draw: " + std::to_string(w) +
                       "x" + std::to_string(h) + " pixels");
            return e;
        }
        const int ow = w + 2 * kPad;
        padded.resize(static_cast<size_t>(ow) * (h + 2 * kPad));
        uint32_t* inner = padded.data() + static_cast<ptrdiff_t>(kPad) * ow + kPad;
        const uint8_t* src = sprite.pixels()->data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = (static_cast<size_t>(cut.y + y) * sprite.pixelWidth() +
                            static_cast<size_t>(cut.x + x)) *
                           4;
                inner[static_cast<ptrdiff_t>(y) * ow + x] =
                    (uint32_t{src[i + 3]} << 24) | (uint32_t{src[i]} << 16) |
                    (uint32_t{src[i + 1]} << 8) | src[i + 2];
            }
        BleedEdges(inner, w, h, ow);
        RepeatEdges(padded.data(), w, h, kPad);
    } else {
        padded = Rasterise(sprite, scale_, maxSide_ - 2 * kPad, kPad, &w, &h);
        if (padded.empty()) {
            Log::Print("Sprite " + NameOf(sprite) + " has nothing to draw");
            return e;
        }
    }

    int ow = w + 2 * kPad, oh = h + 2 * kPad;
    SDL_Rect outer{0, 0, ow, oh};
    // Pixel sprites come and go (downloaded pictures), so they do not take page space.
    if (e.fromPixels || ow * 2 > pageSize_ || oh * 2 > pageSize_) {
        e.texture = NewTexture(ow, oh);
        e.ownTexture = true;
        e.textureWidth = ow;
        e.textureHeight = oh;
    } else {
        Page* page = nullptr;
        SDL_Point at{};
        if (Place(ow, oh, &page, &at)) {
            e.texture = page->texture;
            e.textureWidth = e.textureHeight = pageSize_;
            outer.x = at.x;
            outer.y = at.y;
        }
    }
    if (!e.texture) return e;
    SDL_UpdateTexture(e.texture, &outer, padded.data(), ow * 4);
    e.rect = {outer.x + kPad, outer.y + kPad, w, h};
    return e;
}

}  // namespace zv
