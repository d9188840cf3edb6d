#pragma once
#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// The game's two faces, DejaVu Sans and DejaVu Sans Bold, opened through SDL2_ttf. The files
/// are looked up at run time in the usual font folders; a face that cannot be found logs one
/// line, bold then falls back to the regular face, and text without any face is skipped.
/// Needs no video: measuring works headless.
class Fonts {
  public:
    /// The size of `text` (lines split at '\n', no wrapping) at `fontSize` canvas units, in
    /// canvas units: the widest line by the lines' stacked height. Without a font file, a
    /// rough estimate (so that layouts still get sane sizes).
    static Vec2 Measure(std::string_view text, float fontSize, bool bold);

    /// The face at a pixel size (clamped to 1..1024), opened once and cached; null when no
    /// font file is found. The pointer stays valid until a later call evicts it from the
    /// cache, so use it at once.
    static TTF_Font* Get(int pixelSize, bool bold);

    /// The font file in use for the face, empty when none was found.
    static std::string Path(bool bold);

    /// `text` cut at each '\n' (an empty text is one empty line).
    static std::vector<std::string_view> SplitLines(std::string_view text);

    /// Closes every cached face (the next Get opens them again).
    static void Reset();
};

}  // namespace zv
