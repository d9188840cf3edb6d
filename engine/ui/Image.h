#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace zv {

class Sprite;

/// A picture: the sprite stretched over the object's RectTransform rect, or, on an object
/// without one (a ball, a bumper), at the sprite's native size centred by its pivot. Without a
/// sprite it fills its rect with its colour.
class Image : public Graphic {
  public:
    /// What is drawn; null draws a plain rectangle of the image's colour.
    std::shared_ptr<Sprite> sprite;
    /// Fits the sprite inside the rect with its own aspect, centred.
    bool preserveAspect = false;
    /// Whether the pointer can hit this image (and is stopped by it). A Button turns it on for
    /// its target image.
    bool raycastTarget = false;

    /// The rectangle the image covers in its object's local space: the RectTransform rect, or
    /// the sprite's native rect (in canvas units under a canvas, else in world units); empty
    /// without either.
    Rect LocalRect() const;
    /// Where the sprite is drawn: LocalRect, fitted to the sprite's aspect with preserveAspect,
    /// and shrunk by the state scale.
    Rect DrawRect() const;

    /// A tint multiplied into the colour and a scale about the rect's centre, for the looks of
    /// a Button (pressed, not pressable) that must not touch the colour the game sets.
    void SetStateLook(Color tint, float scale);
    Color stateTint() const { return stateTint_; }
    float stateScale() const { return stateScale_; }

    void Draw(RenderContext& ctx) override;

  private:
    Color stateTint_ = Color::White();
    float stateScale_ = 1;
};

}  // namespace zv
