/*
 * Draws a world by way of a command list. Draw visits the object tree, the drawables call back
 * through Context, and Record and Commit write each call down in screen coordinates. A list equal
 * to the last picture's draws nothing; otherwise Run carries it out. With the software renderer,
 * opening commands that stay the same are kept drawn in a texture and copied. Coordinates are
 * those of the camera's logical screen, which SDL letterboxes into the output at outputScale_.
 * Drawing calls made outside Draw are carried out at once.
 */
#include "engine/render/Renderer.h"

#include "engine/render/ClipRegion.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/Fonts.h"
#include "engine/render/internal/RenderContext.h"
#include "engine/render/internal/SpriteAtlas.h"
#include "engine/render/internal/TextCache.h"

namespace zv {

namespace {

constexpr int kLogicalWidth = static_cast<int>(Camera::kScreenWidth);
constexpr int kLogicalHeight = static_cast<int>(Camera::kScreenHeight);

// The clamp keeps the result within 0 to 255, where a larger value would wrap round. 0.5 gives
// 127.5, which rounds to 128.
Uint8 Byte(float c) {
    return static_cast<Uint8>(std::lround(Clamp(c, 0.f, 1.f) * 255.f));
}

SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// The mods stay on the texture until they are set again, so CopyQuad and ExecTriangles set them
// before each draw.
void SetMods(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// Tests the box around the points, so a turned shape can pass although none of it shows; that
// costs a draw but loses nothing. Needs at least one point.
bool OffScreen(const Vec2* p, int n) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return x1 < 0 || y1 < 0 || x0 > Camera::kScreenWidth || y0 > Camera::kScreenHeight;
}

// Writes ARGB8888 rows as an opaque PNG, straight from the rows (cairo's RGB24 is the same
// layout, its top byte unused): no copy of a picture that can be 8 MB.
bool WriteArgbPng(const std::string& path, const uint8_t* pixels, int pitch, int w, int h) {
    cairo_surface_t* img = cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels),
                                                               CAIRO_FORMAT_RGB24, w, h, pitch);
    cairo_status_t st = cairo_surface_status(img);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png(img, path.c_str());
    cairo_surface_destroy(img);
    if (st != CAIRO_STATUS_SUCCESS) {
        Log::Error("Screenshot " + path + " not written: " + cairo_status_to_string(st));
        return false;
    }
    return true;
}

// Some SDL releases place the software renderer's turned copies wrongly when the view is
// letterboxed: the bars' offset is scaled once more. A tiny probe (a 60 x 20 surface showing a
// 10 x 10 view, so bars of 20 pixels at a scale of 2) tells whether this SDL does it.
bool SoftwareCopyExMisplaced() {
    static const bool misplaced = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        // A probe that cannot be set up answers no, and CopyQuad then makes no correction.
        if (!s) return false;
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        bool wrong = false;
        if (r) {
            SDL_RenderSetLogicalSize(r, 10, 10);
            SDL_Texture* t =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
            uint32_t white = 0xffffffff;
            if (t && SDL_UpdateTexture(t, nullptr, &white, 4) == 0) {
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                SDL_FRect dst{0, 0, 10, 10};
                SDL_RenderCopyExF(r, t, nullptr, &dst, 90, nullptr, SDL_FLIP_NONE);
                // SDL may hold draws back in a batch; the pixels can be read only once they are
                // carried out.
                SDL_RenderFlush(r);
                auto* px = static_cast<const uint32_t*>(s->pixels);
                // The white square fills the view, and a quarter turn about its center leaves it
                // in place, at output x 20 to 40. Pixel (30, 10) is its middle, so black there
                // means that it was drawn elsewhere. The pitch is in bytes, hence the division by
                // 4.
                wrong = (px[10 * (s->pitch / 4) + 30] & 0xffffff) == 0;
            }
            if (t) SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
        }
        SDL_FreeSurface(s);
        return wrong;
    }();
    return misplaced;
}

}  // namespace

// What the drawables see of the renderer: each call goes on to the method of the same name. It
// refers back to its owner, so the renderer has to stay at one address.
class Renderer::Context final : public RenderContext {
  public:
    explicit Context(Renderer& renderer) : r_(renderer) {}
    void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Rect rect,
                    Color tint) override {
        r_.DrawSprite(sprite, localToWorld, rect, tint);
    }
    void DrawRect(const Affine2D& localToWorld, Rect rect, Color color) override {
        r_.DrawRect(localToWorld, rect, color);
    }
    void DrawText(const std::string& text, const TextStyle& style, const Affine2D& localToWorld,
                  Rect rect, Color color) override {
        r_.DrawText(text, style, localToWorld, rect, color);
    }
    void DrawTriangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                       const Affine2D& localToWorld) override {
        r_.DrawTriangles(sprite, vertices, localToWorld);
    }

  private:
    Renderer& r_;
};

Renderer::Renderer(SDL_Renderer* renderer) : Renderer(renderer, nullptr) {}

// A surface marks an offscreen renderer: this object then owns both the surface and the SDL
// renderer, and the destructor frees them. With a null surface the SDL renderer stays the caller's
// to destroy.
Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer),
      surface_(surface),
      atlas_(std::make_unique<SpriteAtlas>(renderer)),
      text_(std::make_unique<TextCache>(renderer)),
      context_(std::make_unique<Context>(*this)) {
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                std::strcmp(info.name, "software") == 0;
    if (software_) fixCopyExOffset_ = SoftwareCopyExMisplaced();
    // Gives drawing calls made before the first Draw a valid mapping.
    SetView({0, 0}, 10);
    UpdateScale();
}

std::unique_ptr<Renderer> Renderer::Offscreen(int width, int height) {
    // Checked before SDL is asked for a surface; at 4 bytes a pixel the largest size allowed
    // already takes 1 GB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Print("Offscreen renderer refused: size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(std::string("Offscreen renderer: no surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        Log::Error(std::string("Offscreen renderer: ") + SDL_GetError());
        // No Renderer owns the surface yet, so it is freed by hand here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(r, surface));
}

Renderer::~Renderer() {
    // Textures go before the renderer that made them.
    if (start_) SDL_DestroyTexture(start_);
    atlas_.reset();
    text_.reset();
    if (surface_) {
        // The software renderer draws into the surface, so it goes first.
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
}

// Builds the world-to-screen transform. At 100 pixels per unit and a center of (2, 0), the world
// point (3, 1) lands 100 pixels right of the view's center and 100 above it.
void Renderer::SetView(Vec2 center, float orthographicSize, float topInset) {
    // The camera's own screen mapping, so that drawing and pointing agree.
    if (!(orthographicSize > 0)) orthographicSize = 10;
    const float ppu = Camera::PixelsPerUnit(orthographicSize, topInset);
    const Vec2 c = Camera::ViewCenterOnScreen(topInset);
    // World y points up; SDL's logical screen y points down from the top edge.
    worldToScreen_ = {
        ppu, 0, 0, -ppu, c.x - center.x * ppu, Camera::kScreenHeight - c.y + center.y * ppu};
}

// Has to run again whenever the output may have changed size, so Draw and PrepareSprites both
// begin with it. The letterbox scales x and y alike, so one of them is enough.
void Renderer::UpdateScale() {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    outputScale_ = sy > 0 ? sy : 1;
    atlas_->SetScale(RasterScale(outputScale_));
}

// A scale of 1.1 gives ceil(4.399) / 4 = 1.25, and 0.5 gives 1. The 1e-3 keeps a scale that
// rounding left a hair above a step, such as 1.5000001, from climbing to 1.75.
float Renderer::RasterScale(float outputScale) {
    // Sprites are never drawn below canvas resolution, so a small window can grow without
    // every sprite being drawn again; above it, quarter steps keep a window being dragged
    // larger from drawing them again at every size on the way.
    return std::max(1.f, std::ceil(outputScale * 4.f - 1e-3f) / 4.f);
}

// Works out the raster scale that UpdateScale would reach for a window of this size, so that the
// picture made ahead fits what the atlas asks for later. A window twice the logical width and
// three times its height has an output scale of 2.
void Renderer::DrawAhead(std::shared_ptr<const Sprite> sprite, int width, int height,
                         const std::string& keepIn) {
    if (width <= 0 || height <= 0) return;
    // The logical screen letterboxed into the window.
    const float output = std::min(static_cast<float>(width) / kLogicalWidth,
                                  static_cast<float>(height) / kLogicalHeight);
    SpriteAtlas::DrawAhead(std::move(sprite), RasterScale(output), keepIn);
}

// Covers what changes the pixels without showing in the commands. The background's alpha is left
// out because ClearToBackground fills with 255.
bool Renderer::Frame::operator==(const Frame& o) const {
    return width == o.width && height == o.height && outputScale == o.outputScale &&
           rasterScale == o.rasterScale && background.r == o.background.r &&
           background.g == o.background.g && background.b == o.background.b;
}

bool Renderer::Command::Same(const Command& o) const {
    // memcmp would compare padding bytes as well, and their values are arbitrary. These sizes show
    // that the structs are floats with nothing between them.
    static_assert(sizeof(Affine2D) == 6 * sizeof(float) && sizeof(Rect) == 4 * sizeof(float) &&
                  sizeof(Color) == 4 * sizeof(float) && sizeof(Vertex) == 8 * sizeof(float));
    // Bit for bit: the same inputs draw the same pixels (0 and -0 are told apart).
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (kind != o.kind || clipped != o.clipped || !same(m, o.m)) return false;
    if (clipped &&
        !(clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h))
        return false;
    // Command slots are used again for other kinds and keep old values in the fields that the new
    // kind does not set, so each case compares just the fields that its own Draw call fills. A
    // field added to a kind has to be added here too, or a change in it would not be redrawn.
    // Sprites are compared by id, without following the pointers.
    switch (kind) {
        case Kind::Sprite:
            return spriteId == o.spriteId && same(rect, o.rect) && same(color, o.color);
        case Kind::Rect:
            return same(rect, o.rect) && same(color, o.color);
        case Kind::Text:
            return text == o.text && same(style.fontSize, o.style.fontSize) &&
                   style.bold == o.style.bold && style.alignment == o.style.alignment &&
                   same(rect, o.rect) && same(color, o.color);
        case Kind::Triangles:
            return spriteId == o.spriteId && vertices.size() == o.vertices.size() &&
                   (vertices.empty() || std::memcmp(vertices.data(), o.vertices.data(),
                                                    vertices.size() * sizeof(Vertex)) == 0);
    }
    return false;
}

// Makes the next Draw paint even an unchanged list. This is needed after something else has
// painted the output, such as a DrawRect outside Draw, because shown_ holds no trace of it.
// started_ is left alone, so the start texture may still open that picture.
void Renderer::Invalidate() {
    haveShown_ = false;
}

// Returns true when it has painted a new picture, and false when the output already shows this one
// and nothing was painted.
bool Renderer::Draw(World& world) {
    UpdateScale();
    Camera* cam = Camera::main();
    // The main camera may belong to another world; this one is then drawn with the default view on
    // black.
    if (cam && &cam->gameObject()->world() != &world) cam = nullptr;
    if (cam)
        SetView(cam->transform().position().xy(), cam->orthographicSize, cam->topInset);
    else
        SetView({0, 0}, 10);
    Frame frame;
    SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
    frame.outputScale = outputScale_;
    frame.rasterScale = atlas_->scale();
    frame.background = ToSdl(cam ? cam->background : Color::Black());
    background_ = frame.background;

    // Write the picture down.
    count_ = 0;
    // From here until it is cleared, Commit keeps the commands instead of drawing them.
    recording_ = true;
    recordClipped_ = false;
    const auto& roots = world.roots();
    for (size_t i = 0; i < roots.size(); ++i)
        Visit(*roots[i]);
    recording_ = false;

    const bool sameFrame = haveShown_ && frame == shownFrame_;
    size_t same = 0;  // how many commands from the start equal the last picture's
    if (sameFrame)
        while (same < count_ && same < shownCount_ && commands_[same].Same(shown_[same]))
            ++same;
    if (sameFrame && same == count_ && count_ == shownCount_) {
        // Called on this path too, so that the atlas sees the end of each frame whether or not it
        // was painted.
        atlas_->EndFrame();
        return false;
    }

    // Where to start from: the start texture while its commands still open the picture; else,
    // with the software renderer, what opened the last picture too, drawn into it now.
    size_t start = 0;
    // Say the first 80 of 100 commands equal the last picture's: they are drawn into the texture,
    // which is copied, and Run does the other 20. While those 80 stay the same, later pictures
    // start from the copy. The texture is not redrawn to take in more commands, even when more of
    // them match, until one of its own changes.
    if (software_) {
        const size_t n = started_.size();
        bool holds = n > 0 && n <= count_ && frame == startFrame_;
        for (size_t i = 0; holds && i < n; ++i)
            holds = commands_[i].Same(started_[i]);
        if (holds) {
            start = n;
        } else if (same > 0 && DrawStart(same)) {
            // Copied, because commands_ and shown_ change places below and later pictures write
            // over their slots.
            started_.assign(commands_.begin(), commands_.begin() + static_cast<long>(same));
            startFrame_ = frame;
            start = same;
        } else {
            // DrawStart may have failed after replacing the texture or was not tried, so the
            // texture no longer counts as holding anything.
            started_.clear();
        }
    }
    startUsed_ = start;
    if (start > 0)
        CopyStart();
    else
        ClearToBackground();
    Run(start, count_);
    SetClip(false, {});
    atlas_->EndFrame();
    if (surface_) SDL_RenderFlush(renderer_);

    // Swapping lets the next picture write into the older list's slots and use their memory again.
    // Neither list shrinks, so count_ and shownCount_, not the vector sizes, say how many commands
    // are valid.
    std::swap(commands_, shown_);
    shownCount_ = count_;
    shownFrame_ = frame;
    haveShown_ = true;
    return true;
}

// SDL_RenderClear ignores the viewport and so blackens the bars too, while the fill stays within
// the view. Blending has to be back on at the end, because ExecRect relies on it for see-through
// colors.
void Renderer::ClearToBackground() {
    // Black bars around the letterboxed view, the camera's background inside it.
    SetClip(false, {});
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Color bg = background_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Draws the first count commands into the start texture, making it anew when the output has
// changed size. On false the texture must not be used.
bool Renderer::DrawStart(size_t count) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!start_ || w != startWidth_ || h != startHeight_) {
        if (start_) SDL_DestroyTexture(start_);
        // The texture takes the output's own pixel format, so that CopyStart needs no conversion
        // between formats.
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        if (surface_) {
            format = surface_->format->format;
        } else if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
            if (SDL_Surface* ws = SDL_GetWindowSurface(window)) format = ws->format->format;
        }
        start_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        startWidth_ = w;
        startHeight_ = h;
        // start_ is null now, so the next call tries to make it again.
        if (!start_) return false;
        // The copy has to replace what is on the output, not blend with it.
        SDL_SetTextureBlendMode(start_, SDL_BLENDMODE_NONE);
    }
    // clipped_ tells of the target in use. Clearing the clip before each switch keeps it true for
    // the texture and for the output.
    SetClip(false, {});
    if (SDL_SetRenderTarget(renderer_, start_) != 0) return false;
    // The texture is the output's size: with the same logical size it gets the same view.
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    ClearToBackground();
    Run(0, count);
    SetClip(false, {});
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
}

void Renderer::CopyStart() {
    SetClip(false, {});
    // Pixel for pixel over the whole output: without the logical size, at a scale of one.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderCopy(renderer_, start_, nullptr, nullptr);
    // The commands that Run carries out next are in logical coordinates, so the view has to be
    // back before them.
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
}

// Skips the SDL call when nothing changes, going by clipped_ and clip_. Other code must therefore
// not set SDL's clip directly, or the next call might be skipped wrongly. The rectangle is in
// logical pixels.
void Renderer::SetClip(bool clipped, const SDL_Rect& clip) {
    if (clipped == clipped_ && (!clipped || (clip.x == clip_.x && clip.y == clip_.y &&
                                             clip.w == clip_.w && clip.h == clip_.h)))
        return;
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    clipped_ = clipped;
    clip_ = clip;
}

// Carries out the commands from the first index up to, but not including, the second. The order
// matters, since later ones paint over earlier ones.
void Renderer::Run(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        const Command& c = commands_[i];
        SetClip(c.clipped, c.clip);
        switch (c.kind) {
            case Command::Kind::Sprite:
                ExecSprite(c);
                break;
            case Command::Kind::Rect:
                ExecRect(c);
                break;
            case Command::Kind::Text:
                ExecText(c);
                break;
            case Command::Kind::Triangles:
                ExecTriangles(c);
                break;
        }
    }
}

// Hands out a slot for the caller to fill and pass to Commit. The reference holds until the next
// Record, which may move the list. A used slot keeps its old text, vertices, rectangle and color,
// so the caller has to set every field that its kind reads.
Renderer::Command& Renderer::Record(Command::Kind kind, const Affine2D& localToWorld) {
    // Outside Draw there is no picture to write down: the command is drawn at once (Commit).
    const size_t slot = recording_ ? count_ : commands_.size();
    if (slot >= commands_.size()) commands_.resize(slot + 1);
    Command& c = commands_[slot];
    c.kind = kind;
    c.clipped = recording_ && recordClipped_;
    c.clip = c.clipped ? recordClip_ : SDL_Rect{};
    // With the view folded in, a moved camera shows up as changed commands, so Frame need not hold
    // the view.
    c.m = worldToScreen_ * localToWorld;
    c.sprite = nullptr;
    c.spriteId = 0;
    return c;
}

// While recording, raising count_ is what makes the command part of the picture; a slot without
// Commit is handed out again. Otherwise the slot sits at the end of the list, and it is drawn
// unclipped and removed.
void Renderer::Commit(Command& c) {
    if (recording_) {
        ++count_;
        return;
    }
    SetClip(false, {});
    const size_t slot = static_cast<size_t>(&c - commands_.data());
    Run(slot, slot + 1);
    commands_.pop_back();
}

// Records an object and then its children, depth first, so children paint over their parent and
// later siblings over earlier ones. An inactive object hides its whole subtree.
void Renderer::Visit(Transform& t) {
    GameObject* obj = t.gameObject();
    if (!obj->activeSelf()) return;
    // A clip region narrows the clip for this subtree; the previous one comes back after it.
    bool clipped = false;
    const bool hadClip = recordClipped_;
    const SDL_Rect previous = recordClip_;
    obj->GetComponents(clips_);
    for (ClipRegion* c : clips_)
        if (c->isActiveAndEnabled()) {
            Rect r = c->WorldClipRect();
            Vec2 a = worldToScreen_.Apply(r.min()), b = worldToScreen_.Apply(r.max());
            // World y points up and screen y down, so the lower corner has the larger screen y,
            // and the smaller of each pair is taken. An x range from 10.4 to 20.6 gives x = 10 and
            // a width of ceil(10.2) = 11.
            SDL_Rect clip{static_cast<int>(std::floor(std::min(a.x, b.x))),
                          static_cast<int>(std::floor(std::min(a.y, b.y))),
                          static_cast<int>(std::ceil(std::fabs(b.x - a.x))),
                          static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
            // An inner region can only narrow the outer one: x from 80 to 150 inside 0 to 100
            // leaves 80 to 100. Without an overlap the size becomes 0 and the subtree is skipped.
            if (hadClip) {
                SDL_Rect both;
                if (!SDL_IntersectRect(&previous, &clip, &both)) both = {clip.x, clip.y, 0, 0};
                clip = both;
            }
            // The recorded clip has not been changed yet, so there is nothing to put back.
            if (clip.w <= 0 || clip.h <= 0) return;  // nothing of the subtree can show
            recordClipped_ = true;
            recordClip_ = clip;
            clipped = true;
            // The first enabled region on an object is the one that counts.
            break;
        }
    // The list is used up before the children are visited, so one buffer serves every level.
    obj->GetComponents(drawables_);
    for (Drawable* d : drawables_)
        if (d->isActiveAndEnabled()) d->Draw(*context_);
    const auto& children = t.children();
    for (size_t i = 0; i < children.size(); ++i)
        Visit(*children[i]);
    if (clipped) {
        recordClipped_ = hadClip;
        recordClip_ = previous;
    }
}

// An offscreen renderer has no window to show, but the surface holds the picture only after the
// flush.
void Renderer::Present() {
    if (surface_)
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
}

// Puts all sprites into the atlas in one go, so that the first pictures need not wait for them.
// The scale comes first, because the atlas draws sprites for the scale it was last given.
void Renderer::PrepareSprites() {
    UpdateScale();
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const std::string& path : Sprite::Paths())
        if (auto s = Sprite::Find(path)) sprites.push_back(std::move(s));
    // Tallest first packs the shelves tightest.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](auto& a, auto& b) { return a->size().y > b->size().y; });
    for (auto& s : sprites)
        atlas_->Get(*s);
}

bool Renderer::WritePng(const std::string& path) {
    // Draws still waiting in SDL's batch would be missing from the surface.
    SDL_RenderFlush(renderer_);
    if (surface_) {
        if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
        bool ok = WriteArgbPng(path, static_cast<const uint8_t*>(surface_->pixels), surface_->pitch,
                               surface_->w, surface_->h);
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        return ok;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::Error("Screenshot " + path + " not written: " + SDL_GetError());
        return false;
    }
    // Without the logical size the read covers the whole output.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    // Put back before the result is looked at, so that a failed read leaves the view right as
    // well.
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    if (rc != 0) {
        Log::Error("Screenshot " + path + " not written: " + SDL_GetError());
        return false;
    }
    return WriteArgbPng(path, px.data(), w * 4, w, h);
}

// ---------------------------------------------------------------- drawing

void Renderer::CopyQuad(SDL_Texture* texture, const SDL_Rect& src, int texW, int texH,
                        const Affine2D& m, Rect rect, Color tint) {
    // The texture's top-left corner and its two edges on the logical screen.
    Vec2 tl = m.Apply({rect.x, rect.y + rect.height});
    // Local y points up, so v runs down the rectangle. At 100 pixels per unit, an unturned 2 by 1
    // rectangle has u = (200, 0) and v = (0, 100).
    Vec2 u = m.ApplyVector({rect.width, 0});
    Vec2 v = m.ApplyVector({0, -rect.height});
    Vec2 corners[4] = {tl, tl + u, tl + v, tl + u + v};
    if (OffScreen(corners, 4)) return;
    float w = u.Length(), h = v.Length();
    // A quad squashed to a line shows nothing, and its edges give no usable direction.
    if (w < 1e-4f || h < 1e-4f) return;

    // The dot product over w * h is the cosine of the angle between the edges, so this accepts
    // corners within about 0.06 degrees of square at any size.
    if (std::fabs(u.Dot(v)) <= 1e-3f * w * h) {
        // A turned (and maybe mirrored) rectangle: the renderer's copy does it, and the
        // software renderer does it much faster than with geometry.
        SetMods(texture, tint);
        // SDL turns a copy about the middle of its target, so the target is the unturned rectangle
        // around the quad's center.
        Vec2 c = tl + (u + v) * 0.5f;
        SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        // The cross product is positive for an unmirrored quad: 200 * 100 in the example above.
        // Mirrored in x, u is (-200, 0) and the product is negative. The angle is then 180
        // degrees, and with the vertical flip that amounts to a horizontal mirror.
        bool mirrored = u.x * v.y - u.y * v.x < 0;
        double angle = std::atan2(u.y, u.x) * kRadToDeg;
        // The plain copy is enough for an upright quad and does not need the correction below.
        if (!mirrored && std::fabs(angle) < 1e-3) {
            SDL_RenderCopyF(renderer_, texture, &src, &dst);
            return;
        }
        if (fixCopyExOffset_) {
            // Undo the extra scaling of the bars' offset (see SoftwareCopyExMisplaced).
            SDL_Rect vp;
            SDL_RenderGetViewport(renderer_, &vp);
            // In the probe's numbers the view starts at 20 pixels, which is 10 logical units.
            // Scaled once more it would land at 40, and 10 * (1 - 2) = -10 units takes the extra
            // 20 pixels back.
            dst.x += static_cast<float>(vp.x) * (1 - outputScale_);
            dst.y += static_cast<float>(vp.y) * (1 - outputScale_);
        }
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }
    // Sheared (non-uniform scale under a turn): two textured triangles.
    SetMods(texture, Color::White());
    SDL_Color col = ToSdl(tint);
    // Geometry takes texture coordinates as fractions of the whole texture: a source at x = 64, 32
    // wide, in a texture of 256 runs from 0.25 to 0.375.
    float u0 = static_cast<float>(src.x) / texW, u1 = static_cast<float>(src.x + src.w) / texW;
    float v0 = static_cast<float>(src.y) / texH, v1 = static_cast<float>(src.y + src.h) / texH;
    SDL_Vertex vx[4] = {{{corners[0].x, corners[0].y}, col, {u0, v0}},
                        {{corners[1].x, corners[1].y}, col, {u1, v0}},
                        {{corners[2].x, corners[2].y}, col, {u0, v1}},
                        {{corners[3].x, corners[3].y}, col, {u1, v1}}};
    // The two triangles share the diagonal from the top right corner (1) to the bottom left one
    // (2).
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, texture, vx, 4, idx, 6);
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Rect rect,
                          Color tint) {
    // An invisible sprite makes no command, so changes to it do not cause a new picture. The
    // negated test drops a NaN alpha as well.
    if (!(tint.a > 0)) return;
    Command& c = Record(Command::Kind::Sprite, localToWorld);
    // Just the pointer is kept, so the sprite has to live until the command has run.
    c.sprite = &sprite;
    c.spriteId = sprite.id();
    c.rect = rect;
    c.color = tint;
    Commit(c);
}

void Renderer::ExecSprite(const Command& c) {
    // Looked up when the command runs, not when it is recorded, so a sprite covered by the start
    // texture or an unchanged picture costs no lookup.
    const SpriteAtlas::Entry& e = atlas_->Get(*c.sprite);
    if (!e.texture) return;
    CopyQuad(e.texture, e.rect, e.textureWidth, e.textureHeight, c.m, c.rect, c.color);
}

void Renderer::DrawRect(const Affine2D& localToWorld, Rect rect, Color color) {
    if (!(color.a > 0)) return;
    Command& c = Record(Command::Kind::Rect, localToWorld);
    c.rect = rect;
    c.color = color;
    Commit(c);
}

void Renderer::ExecRect(const Command& cmd) {
    const Affine2D& m = cmd.m;
    const Rect rect = cmd.rect;
    const Color color = cmd.color;
    Vec2 p[4] = {m.Apply(rect.min()), m.Apply({rect.x + rect.width, rect.y}),
                 m.Apply({rect.x, rect.y + rect.height}), m.Apply(rect.max())};
    if (OffScreen(p, 4)) return;
    SDL_Color c = ToSdl(color);
    // With b and c near zero the rectangle is not turned, and with a and d near zero it is turned
    // by a quarter; both keep its sides along the axes. Which corner ends up top left varies,
    // hence the minimum and maximum over all four.
    bool upright = (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) ||
                   (std::fabs(m.a) < 1e-6f && std::fabs(m.d) < 1e-6f);
    if (upright) {
        float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
        float x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
        float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
        float y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
        SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    SDL_Vertex vx[4];
    for (int i = 0; i < 4; ++i)
        vx[i] = {{p[i].x, p[i].y}, c, {0, 0}};
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, nullptr, vx, 4, idx, 6);
}

void Renderer::DrawText(const std::string& text, const TextStyle& style,
                        const Affine2D& localToWorld, Rect rect, Color color) {
    if (text.empty() || !(color.a > 0) || !(style.fontSize > 0)) return;
    Command& c = Record(Command::Kind::Text, localToWorld);
    // The text is copied into the command, so the caller's string may go away before the command
    // runs.
    c.text = text;
    c.style = style;
    c.rect = rect;
    c.color = color;
    Commit(c);
}

void Renderer::ExecText(const Command& cmd) {
    const Affine2D& m = cmd.m;
    const std::string& text = cmd.text;
    const TextStyle& style = cmd.style;
    const Rect rect = cmd.rect;
    const Color color = cmd.color;
    // The determinant is the factor by which areas grow, and its square root the matching length.
    // Scales of 100 and 50 give about 70.7 pixels per unit. A turn does not change it, and the
    // absolute value allows for the flipped y axis.
    float det = std::fabs(m.a * m.d - m.b * m.c);
    if (!(det > 1e-12f)) return;
    // Rendered at the size it shows in output pixels, so that it stays sharp in any window.
    float pixelsPerUnit = std::sqrt(det) * outputScale_;
    // A font size of 0.5 at 100 logical pixels per unit and an output scale of 1.5 is rendered at
    // 75 pixels.
    int px = static_cast<int>(std::lround(style.fontSize * pixelsPerUnit));
    if (px < 1) return;
    // Larger text is rendered at 1024 and stretched. q below is taken from the capped value, so
    // the text keeps its size on screen.
    px = std::min(px, 1024);
    TTF_Font* font = Fonts::Get(px, style.bold);
    if (!font) return;
    float q = style.fontSize / static_cast<float>(px);  // local units per texture pixel
    int lineSkip = TTF_FontLineSkip(font);
    int lineHeight = TTF_FontHeight(font);

    std::vector<std::string_view> lines = Fonts::SplitLines(text);
    float blockHeight = static_cast<float>(lineHeight + lineSkip * (int(lines.size()) - 1)) * q;
    // The alignment counts row by row from the top left, three to a row, so 5 is row 1, column 2:
    // middle right.
    int row = static_cast<int>(style.alignment) / 3, col = static_cast<int>(style.alignment) % 3;
    // The block's top edge in local units, y up. For a rectangle from 0 to 4 and a block 2 high,
    // it is 4 at the top, 3 in the middle and 2 at the bottom.
    float top = row == 0   ? rect.y + rect.height
                : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f
                           : rect.y + blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its place, because each position comes from the
        // index i.
        if (lines[i].empty()) continue;
        const TextCache::Line& line = text_->Get(lines[i], px, style.bold);
        if (!line.texture) continue;
        float lw = static_cast<float>(line.width) * q, lh = static_cast<float>(line.height) * q;
        float x = col == 0   ? rect.x
                  : col == 1 ? rect.x + (rect.width - lw) * 0.5f
                             : rect.x + rect.width - lw;
        // Lines go down from the block's top by the line spacing. CopyQuad wants the lower edge,
        // so the line's height is taken off below.
        float lineTop = top - static_cast<float>(lineSkip) * q * static_cast<float>(i);
        CopyQuad(line.texture, {0, 0, line.width, line.height}, line.width, line.height, m,
                 {x, lineTop - lh, lw, lh}, color);
    }
}

void Renderer::DrawTriangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                             const Affine2D& localToWorld) {
    if (vertices.size() < 3) return;
    Command& c = Record(Command::Kind::Triangles, localToWorld);
    c.sprite = sprite;
    // Id 0 stands for plain colored triangles without a sprite.
    c.spriteId = sprite ? sprite->id() : 0;
    c.vertices.assign(vertices.begin(), vertices.end());
    Commit(c);
}

void Renderer::ExecTriangles(const Command& cmd) {
    const std::vector<Vertex>& vertices = cmd.vertices;
    const Sprite* sprite = cmd.sprite;
    // Vertices that do not fill a triangle are dropped: 8 / 3 * 3 = 6.
    size_t n = vertices.size() / 3 * 3;
    if (n == 0) return;
    SDL_Texture* tex = nullptr;
    SDL_Rect src{0, 0, 1, 1};
    float tw = 1, th = 1;
    if (sprite) {
        const SpriteAtlas::Entry& e = atlas_->Get(*sprite);
        if (!e.texture) return;
        tex = e.texture;
        src = e.rect;
        tw = static_cast<float>(e.textureWidth);
        th = static_cast<float>(e.textureHeight);
        SetMods(tex, Color::White());
    }
    const Affine2D& m = cmd.m;
    std::vector<SDL_Vertex> vx(n);
    for (size_t i = 0; i < n; ++i) {
        const Vertex& v = vertices[i];
        Vec2 p = m.Apply(v.position);
        // The clamp keeps the triangle inside the sprite's own part of the texture. v is turned
        // over because it counts from the bottom and texture rows from the top. With the source at
        // x = 64, 32 wide, in a texture of 256, a u of 0.5 becomes (64 + 16) / 256 = 0.3125.
        float uu = Clamp(v.uv.x, 0, 1), vv = 1.f - Clamp(v.uv.y, 0, 1);
        vx[i] = {{p.x, p.y},
                 ToSdl(v.color),
                 {(static_cast<float>(src.x) + uu * static_cast<float>(src.w)) / tw,
                  (static_cast<float>(src.y) + vv * static_cast<float>(src.h)) / th}};
    }
    SDL_RenderGeometry(renderer_, tex, vx.data(), static_cast<int>(n), nullptr, 0);
}

}  // namespace zv
