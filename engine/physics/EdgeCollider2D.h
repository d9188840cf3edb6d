#pragma once
#include <vector>

#include "engine/physics/Collider2D.h"

namespace zv {

/// An open polyline of two-sided segments (thin walls, floors, lids), in local units.
class EdgeCollider2D : public Collider2D {
  public:
    const std::vector<Vec2>& points() const { return points_; }
    /// Fewer than two points, or a point that is not finite, logs a line and leaves the
    /// collider shapeless. Segments too short for the physics are skipped.
    void SetPoints(std::vector<Vec2> points);

  protected:
    void BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) override;

  private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
    bool valid_ = true;
};

}  // namespace zv
