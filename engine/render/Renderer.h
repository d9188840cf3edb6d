#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Vertex.h"

namespace zv {

class World;
class Sprite;
class Transform;
class SpriteAtlas;
class TextCache;
class ClipRegion;
class Drawable;

/// Draws a world with SDL: clears to the main camera's background, visits the active objects
/// in draw order (roots in order, each object before its children, children in sibling order)
/// and lets every enabled drawable draw itself through it. The SDL renderer's logical size is
/// the 1080 x 1920 reference screen, so a window of any size letterboxes it at 9:16.
class Renderer {
  public:
    /// Draws into a window's renderer (not owned: destroy this Renderer before it).
    explicit Renderer(SDL_Renderer* renderer);
    /// A software renderer over a `width` x `height` surface: no window, no video subsystem
    /// needed. Null (with a log line) when it cannot be made.
    static std::unique_ptr<Renderer> Offscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws one picture of `world` (through its main camera; without one, the default view
    /// on black).
    void Draw(World& world);
    /// Shows the picture in the window; offscreen, makes sure the surface holds it.
    void Present();
    /// Writes the last picture as a PNG (offscreen: the whole surface; in a window: the whole
    /// output, bars included). False, with a log line, on failure.
    bool WritePng(const std::string& path);
    /// Rasterises every registered sprite now, so that no frame pays for it later.
    void PrepareSprites();

    /// Looks at the world from `center` with the half-height `orthographicSize`, drawn below a
    /// strip of `topInset` screen units along the top edge; Draw sets it from the main camera.
    void SetView(Vec2 center, float orthographicSize, float topInset = 0);
    /// Output pixels per reference screen unit (0.5 for a 540 x 960 surface).
    float outputScale() const { return outputScale_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// The offscreen surface (ARGB8888, rows from the top), null for a window.
    SDL_Surface* surface() const { return surface_; }

  private:
    // The engine's drawing interface (internal/RenderContext.h) over this renderer: what the
    // drawables get, kept out of the renderer's public face.
    class Context;

    Renderer(SDL_Renderer* renderer, SDL_Surface* surface);
    // What the drawables draw, through the context.
    void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Rect rect, Color tint);
    void DrawRect(const Affine2D& localToWorld, Rect rect, Color color);
    void DrawText(const std::string& text, const TextStyle& style, const Affine2D& localToWorld,
                  Rect rect, Color color);
    void DrawTriangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                       const Affine2D& localToWorld);
    void UpdateScale();
    void Visit(Transform& t);
    // Draws `src` of `texture` over `rect` mapped by `m` (local to logical screen, y down).
    void CopyQuad(SDL_Texture* texture, const SDL_Rect& src, int texW, int texH, const Affine2D& m,
                  Rect rect, Color tint);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // owned, with renderer_, in offscreen mode
    std::unique_ptr<SpriteAtlas> atlas_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Context> context_;
    std::vector<ClipRegion*> clips_;
    std::vector<Drawable*> drawables_;
    Affine2D worldToScreen_;
    float outputScale_ = 1;
    bool fixCopyExOffset_ = false;
};

}  // namespace zv
