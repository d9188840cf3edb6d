#pragma once
#include "engine/physics/Collider2D.h"

namespace zv {

/// A disc. Its radius grows with the larger of the object's two world scale factors.
class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    /// A radius that is not a positive number logs a line and leaves the collider shapeless.
    void SetRadius(float radius);

  protected:
    void BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace zv
