#pragma once

namespace zv {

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

}  // namespace zv
