#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Vertex.h"

namespace zv {

class Sprite;

/// A line through points, drawn as a strip of triangles with mitred joins: solid, or textured
/// by a sprite stretched along the line or tiled along it (the electric arc scrolls its
/// texture by animating textureOffset).
class LineRenderer : public Drawable {
  public:
    enum class TextureMode {
        Stretch,  ///< the texture spans the whole line once (times textureScale.x)
        Tile      ///< the texture repeats textureScale.x times per unit of length
    };

    /// The points, in world units or (useWorldSpace false) the object's local units.
    std::vector<Vec2> points;
    bool useWorldSpace = true;
    float startWidth = 1, endWidth = 1;  ///< in the points' units, varying along the length
    Color color = Color::White();
    /// The texture; null draws the line solid.
    std::shared_ptr<Sprite> texture;
    TextureMode textureMode = TextureMode::Stretch;
    /// Repeats of the texture along the line (see TextureMode) and across its width.
    Vec2 textureScale{1, 1};
    /// Shifts the texture along the line (x) and across it (y), in repeats.
    Vec2 textureOffset{0, 0};

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositions(std::vector<Vec2> p) { points = std::move(p); }
    /// Sets point `index` (ignored out of range).
    void SetPosition(int index, Vec2 p);
    Vec2 GetPosition(int index) const;

    /// The strip's triangles in the points' units: each repeat of a tiled texture is its own
    /// piece, so that every uv stays inside the sprite.
    std::vector<Vertex> BuildTriangles() const;

    void Draw(RenderContext& ctx) override;
};

}  // namespace zv
