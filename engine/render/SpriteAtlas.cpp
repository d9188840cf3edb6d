#include "engine/render/internal/SpriteAtlas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/PictureFile.h"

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
// every side, its rows `stride` pixels apart) into that margin.
void RepeatEdges(uint32_t* px, int w, int h, int pad, int stride) {
    const int ow = w + 2 * pad;
    auto row = [&](int y) { return px + static_cast<ptrdiff_t>(y) * stride; };
    for (int y = pad; y < pad + h; ++y) {
        std::fill(row(y), row(y) + pad, row(y)[pad]);
        std::fill(row(y) + pad + w, row(y) + ow, row(y)[pad + w - 1]);
    }
    for (int y = 0; y < pad; ++y) {
        std::copy_n(row(pad), ow, row(y));
        std::copy_n(row(pad + h - 1), ow, row(pad + h + y));
    }
}

std::string NameOf(const Sprite& s) {
    return s.path().empty() ? std::string("(unnamed)") : "\"" + s.path() + "\"";
}

// Pictures of sprites drawn ahead of need, each on a thread of its own, until the atlas that
// first needs one takes it. The threads are joined when the program ends.
class Ahead {
  public:
    struct Picture {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        float scale = 0;
        bool done = false;
    };

    static Ahead& Get() {
        static Ahead ahead;
        return ahead;
    }

    void Start(std::shared_ptr<const Sprite> sprite, float scale, int pad, std::string folder) {
        std::lock_guard lock(mutex_);
        if (pictures_.count(sprite->id())) return;
        auto picture = std::make_shared<Picture>();
        picture->scale = scale;
        pictures_[sprite->id()] = picture;
        threads_.emplace_back([this, sprite, picture, scale, pad, folder] {
            int w = 0, h = 0;
            std::vector<uint32_t> px;
            uint64_t key = 0;
            std::string file;
            const int maxSide = SpriteAtlas::kMaxTextureSize - 2 * pad;
            if (!folder.empty() && SpriteAtlas::RasterSize(*sprite, scale, maxSide, &w, &h)) {
                key = PictureFile::KeyFor(*sprite, w, h, pad);
                file = PictureFile::PathFor(folder, sprite->path());
                px = PictureFile::Read(file, key, w, h, pad);
            }
            const bool kept = !px.empty();
            if (!kept) px = SpriteAtlas::Rasterise(*sprite, scale, maxSide, pad, &w, &h);
            // Kept for the next start after it is handed over, so the picture waits for no file.
            std::vector<uint32_t> copy =
                !kept && key != 0 && !px.empty() ? px : std::vector<uint32_t>();
            {
                std::lock_guard done(mutex_);
                picture->px = std::move(px);
                picture->w = w;
                picture->h = h;
                picture->done = true;
            }
            drawn_.notify_all();
            if (!copy.empty()) PictureFile::Write(file, key, w, h, pad, copy);
        });
    }

    /// The picture drawn ahead for `sprite`, waited for if it is still being drawn; null when
    /// none was started. Either way the sprite has none afterwards.
    std::shared_ptr<Picture> Take(const Sprite& sprite) {
        std::unique_lock lock(mutex_);
        auto it = pictures_.find(sprite.id());
        if (it == pictures_.end()) return nullptr;
        std::shared_ptr<Picture> picture = it->second;
        pictures_.erase(it);
        drawn_.wait(lock, [&] { return picture->done; });
        return picture;
    }

  private:
    std::mutex mutex_;
    std::condition_variable drawn_;
    std::map<uint64_t, std::shared_ptr<Picture>> pictures_;
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace

void SpriteAtlas::DrawAhead(std::shared_ptr<const Sprite> sprite, float scale,
                            const std::string& keepIn) {
    if (sprite && sprite->draw() && scale > 0)
        Ahead::Get().Start(std::move(sprite), scale, kPad, keepIn);
}

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // Zero means no limit (the software renderer).
        int limit = std::min(info.max_texture_width ? info.max_texture_width : kMaxTextureSize,
                             info.max_texture_height ? info.max_texture_height : kMaxTextureSize);
        maxSide_ = std::min(kMaxTextureSize, limit);
        pageSize_ = std::min(2048, maxSide_);
        // The software renderer's textures are plain pixels in memory: sprites are drawn
        // straight into them, with no picture of their own on the way.
        direct_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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

bool SpriteAtlas::RasterSize(const Sprite& sprite, float scale, int maxSide, int* width,
                             int* height) {
    *width = *height = 0;
    Vec2 size = sprite.size();
    if (!sprite.draw() || !(size.x > 0) || !(size.y > 0)) return false;
    scale = std::min(scale, static_cast<float>(maxSide) / std::max(size.x, size.y));
    *width = std::clamp(static_cast<int>(std::ceil(size.x * scale - 1e-3f)), 1, maxSide);
    *height = std::clamp(static_cast<int>(std::ceil(size.y * scale - 1e-3f)), 1, maxSide);
    return true;
}

bool SpriteAtlas::RasteriseInto(const Sprite& sprite, int w, int h, int pad, uint32_t* px,
                                int stride) {
    const int ow = w + 2 * pad;
    for (int y = 0; y < h + 2 * pad; ++y)
        std::fill_n(px + static_cast<ptrdiff_t>(y) * stride, ow, 0u);
    uint32_t* inner = px + static_cast<ptrdiff_t>(pad) * stride + pad;
    cairo_surface_t* surf = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(inner), CAIRO_FORMAT_ARGB32, w, h, stride * 4);
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surf);
        return false;
    }
    const Vec2 size = sprite.size();
    cairo_t* cr = cairo_create(surf);
    cairo_scale(cr, w / static_cast<double>(size.x), h / static_cast<double>(size.y));
    sprite.draw()(cr, size.x, size.y);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
    Unpremultiply(inner, w, h, stride);
    BleedEdges(inner, w, h, stride);
    if (pad > 0) RepeatEdges(px, w, h, pad, stride);
    return true;
}

std::vector<uint32_t> SpriteAtlas::Rasterise(const Sprite& sprite, float scale, int maxSide,
                                             int* width, int* height) {
    return Rasterise(sprite, scale, maxSide, 0, width, height);
}

std::vector<uint32_t> SpriteAtlas::Rasterise(const Sprite& sprite, float scale, int maxSide,
                                             int pad, int* width, int* height) {
    int w = 0, h = 0;
    *width = *height = 0;
    if (!RasterSize(sprite, scale, maxSide, &w, &h)) return {};
    const int ow = w + 2 * pad;
    std::vector<uint32_t> px(static_cast<size_t>(ow) * (h + 2 * pad));
    if (!RasteriseInto(sprite, w, h, pad, px.data(), ow)) return {};
    *width = w;
    *height = h;
    return px;
}

SDL_Texture* SpriteAtlas::NewTexture(int w, int h) {
    // Streaming, so that they can be drawn into in place; for the software renderer that is
    // the same kind of texture.
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          direct_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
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
            if (best->y + h > p.rows && !Grow(p, best->y + h)) return false;
            *page = &p;
            *at = {best->x, best->y};
            best->x += w;
            return true;
        }
    }
    // A new page is not cleared: only the sprites placed on it are ever read, each inside its
    // repeated edge.
    Page p;
    p.rows = pageSize_;
    if (direct_)
        for (p.rows = std::min(pageSize_, kFirstPageRows); p.rows < h && p.rows < pageSize_;)
            p.rows *= 2;
    p.texture = NewTexture(pageSize_, p.rows);
    if (!p.texture) return false;
    pages_.push_back(std::move(p));
    return Place(w, h, page, at);
}

bool SpriteAtlas::Grow(Page& p, int rows) {
    // Doubling keeps the height a power of two, like the full page's: a texture coordinate
    // divided by it and multiplied back gives the same texel, so a sprite draws the same.
    int grown = p.rows;
    while (grown < rows)
        grown *= 2;
    grown = std::min(grown, pageSize_);
    SDL_Texture* bigger = NewTexture(pageSize_, grown);
    if (!bigger) return false;
    void *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    if (SDL_LockTexture(p.texture, nullptr, &from, &fromPitch) != 0 ||
        SDL_LockTexture(bigger, nullptr, &to, &toPitch) != 0) {
        Log::Print(std::string("Sprite page could not grow: ") + SDL_GetError());
        SDL_DestroyTexture(bigger);
        return false;
    }
    for (int y = 0; y < p.rows; ++y)
        std::memcpy(static_cast<uint8_t*>(to) + static_cast<ptrdiff_t>(y) * toPitch,
                    static_cast<const uint8_t*>(from) + static_cast<ptrdiff_t>(y) * fromPitch,
                    static_cast<size_t>(pageSize_) * 4);
    SDL_UnlockTexture(bigger);
    SDL_UnlockTexture(p.texture);
    for (auto& [id, e] : entries_)
        if (e.texture == p.texture) {
            e.texture = bigger;
            e.textureHeight = grown;
        }
    SDL_DestroyTexture(p.texture);
    p.texture = bigger;
    p.rows = grown;
    return true;
}

SpriteAtlas::Entry SpriteAtlas::Make(const Sprite& sprite) {
    Entry e;
    int w = 0, h = 0;
    // The sprite goes in with its edge pixels repeated around it, so that filtering at its
    // border never reads a neighbour on the page.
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
        RepeatEdges(padded.data(), w, h, kPad, ow);
    } else if (!RasterSize(sprite, scale_, maxSide_ - 2 * kPad, &w, &h)) {
        Log::Print("Sprite " + NameOf(sprite) + " has nothing to draw");
        return e;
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
            e.textureWidth = pageSize_;
            e.textureHeight = page->rows;
            outer.x = at.x;
            outer.y = at.y;
        }
    }
    if (!e.texture) return e;
    // A picture drawn ahead is the same as one drawn now, if it was drawn at this size.
    std::shared_ptr<Ahead::Picture> ahead = e.fromPixels ? nullptr : Ahead::Get().Take(sprite);
    if (ahead && (ahead->scale != scale_ || ahead->w != w || ahead->h != h || ahead->px.empty()))
        ahead = nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    bool drawn = false;
    if (!e.fromPixels && direct_ && SDL_LockTexture(e.texture, &outer, &pixels, &pitch) == 0) {
        auto* to = static_cast<uint32_t*>(pixels);
        if (ahead) {
            for (int y = 0; y < oh; ++y)
                std::copy_n(ahead->px.data() + static_cast<ptrdiff_t>(y) * ow, ow,
                            to + static_cast<ptrdiff_t>(y) * (pitch / 4));
            drawn = true;
        } else {
            drawn = RasteriseInto(sprite, w, h, kPad, to, pitch / 4);
        }
        SDL_UnlockTexture(e.texture);
    } else {
        if (ahead)
            padded = std::move(ahead->px);
        else if (!e.fromPixels)
            padded = Rasterise(sprite, scale_, maxSide_ - 2 * kPad, kPad, &w, &h);
        drawn = !padded.empty() && SDL_UpdateTexture(e.texture, &outer, padded.data(), ow * 4) == 0;
    }
    if (!drawn) {
        Log::Print("Sprite " + NameOf(sprite) + " could not be drawn: " + SDL_GetError());
        if (e.ownTexture) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        return e;
    }
    e.rect = {outer.x + kPad, outer.y + kPad, w, h};
    return e;
}

}  // namespace zv
