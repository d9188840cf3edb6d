/*
 * Turns a label's string, style and rect into one DrawText call, choosing the font size by
 * measuring when best fit is on. Draw lays the rect out first, because both the fit and the box
 * given to the context are read from it afterwards. The last fit is kept in mutable members, so an
 * unchanged label is not measured again on the next draw.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/internal/Fonts.h"
#include "engine/render/internal/RenderContext.h"
#include "engine/ui/RectTransform.h"

namespace zv {

Rect Text::LocalRect() const {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) return rt->rect();
    return {};
}

float Text::appliedFontSize() const {
    if (!resizeTextForBestFit || !gameObject()->GetComponent<RectTransform>())
        return static_cast<float>(fontSize);
    return Fit();
}

float Text::Fit() const {
    Vec2 box = LocalRect().size();
    int lo = resizeTextMinSize, hi = std::max(resizeTextMinSize, resizeTextMaxSize);
    // The search depends on exactly these inputs; another one passed to Measure must join this
    // test and the stores below, or a stale size comes back.
    if (text == fitText_ && box == fitBox_ && lo == fitMin_ && hi == fitMax_ && bold == fitBold_)
        return fitSize_;
    auto fits = [&](int size) {
        Vec2 m = Fonts::Measure(text, static_cast<float>(size), bold);
        return m.x <= box.x && m.y <= box.y;
    };
    // Widths grow with the size, so the largest fitting size is found by bisection.
    int best = lo;
    if (fits(hi)) {
        best = hi;
    } else {
        int a = lo, b = hi;  // fits(b) is false; a is the answer when nothing above it fits
        // From 10 and 40 with 23 the largest fit: 25 fails, 17, 21 and 23 fit, 24 fails, and a
        // ends at 23.
        while (b - a > 1) {
            int mid = a + (b - a) / 2;
            (fits(mid) ? a : b) = mid;
        }
        best = a;
    }
    fitText_ = text;
    fitBox_ = box;
    fitMin_ = lo;
    fitMax_ = hi;
    fitBold_ = bold;
    fitSize_ = static_cast<float>(best);
    return fitSize_;
}

void Text::Draw(RenderContext& ctx) {
    if (text.empty() || color_.a <= 0) return;
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->Layout();
    TextStyle style;
    style.fontSize = appliedFontSize();
    style.bold = bold;
    style.alignment = alignment;
    ctx.DrawText(text, style, transform().LocalToWorld(), LocalRect(), color_);
}

}  // namespace zv
