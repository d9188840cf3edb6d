#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

class RenderContext;

/// A component that draws. The renderer visits active objects in draw order (roots in order,
/// each object before its children, children in sibling order) and calls Draw on each enabled
/// drawable, so switching one off (SetEnabled) hides what it draws. Draw goes through the
/// engine's own drawing interface (engine/render/internal/RenderContext.h): the engine's
/// components (images, labels, sprites, lines, particles) are the ones that draw.
class Drawable : public Component {
  public:
    virtual void Draw(RenderContext& ctx) = 0;
};

/// A drawable with a colour whose alpha fades it (images, labels); animations fade these.
class Graphic : public Drawable {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

  protected:
    Color color_ = Color::White();
};

}  // namespace zv
