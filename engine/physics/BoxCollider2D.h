#pragma once
#include "engine/physics/Collider2D.h"

namespace zv {

/// A rectangle centred on the offset, sized along the object's own axes.
class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    /// A size that is not two positive numbers logs a line and leaves the collider shapeless.
    void SetSize(Vec2 size);

  protected:
    void BuildShapes(b2Body& body, const b2FixtureDef& def, Vec2 scale, b2Vec2 offset) override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace zv
