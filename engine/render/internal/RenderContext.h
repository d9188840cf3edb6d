#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Vertex.h"

namespace zv {

class Sprite;

/// What drawable components draw into: the engine's drawing interface between the renderer and
/// its drawing components (images, labels, sprites, lines, particles). Positions are in the
/// local units of `localToWorld` (canvas units for objects under a canvas); the context maps
/// world to the screen through the main camera.
class RenderContext {
  public:
    virtual ~RenderContext() = default;
    /// Draws `sprite` stretched over `rect`, tinted by `tint` (alpha included).
    virtual void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Rect rect,
                            Color tint) = 0;
    /// Fills `rect` with a colour.
    virtual void DrawRect(const Affine2D& localToWorld, Rect rect, Color color) = 0;
    /// Draws `text` (lines split at '\n', no wrapping) with `style` inside `rect`.
    virtual void DrawText(const std::string& text, const TextStyle& style,
                          const Affine2D& localToWorld, Rect rect, Color color) = 0;
    /// Draws triangles (three vertices each), textured by `sprite` or solid when null.
    virtual void DrawTriangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                               const Affine2D& localToWorld) = 0;
};

}  // namespace zv
