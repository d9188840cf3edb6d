#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

class Sprite;

/// Where a text block sits inside its rectangle (rows of three, top to bottom).
// clang-format off
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
// clang-format on

struct TextStyle {
    float fontSize = 40;  ///< in canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

/// A vertex in the local space of the object being drawn; uv in [0, 1] of the sprite, (0, 0) at
/// its lower-left corner, (1, 1) at its upper-right (values outside are clamped: a repeating
/// texture is drawn as several pieces).
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// What drawable components draw into. Positions are in the local units of `localToWorld`
/// (canvas units for objects under a canvas); the context maps world to the screen through
/// the main camera.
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
