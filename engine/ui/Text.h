#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/TextStyle.h"

namespace zv {

/// A label drawn in its RectTransform rect (lines split at '\n', no wrapping). Sizes are in
/// canvas units. On an object without a RectTransform the text is centred on the object by its
/// alignment and best fit does not apply (there is no box to fit).
class Text : public Graphic {
  public:
    std::string text;
    bool bold = false;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Auto-size: the largest whole size from resizeTextMinSize to resizeTextMaxSize at which
    /// the text fits its rect; the min size when even that does not fit.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    /// The size the text is drawn at, after fitting.
    float appliedFontSize() const;
    /// The box the text is laid out in, in the object's local space.
    Rect LocalRect() const;

    void Draw(RenderContext& ctx) override;

  private:
    float Fit() const;

    // The last fit and what it was computed for: fitting measures the text several times.
    mutable std::string fitText_;
    mutable Vec2 fitBox_{-1, -1};
    mutable int fitMin_ = 0, fitMax_ = 0;
    mutable bool fitBold_ = false;
    mutable float fitSize_ = 0;
};

}  // namespace zv
