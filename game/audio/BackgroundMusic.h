#pragma once
#include <vector>

namespace zv {

/// The background music: a calm 16-bar loop in C major at 100 beats a minute (38.4 s), a
/// plucked melody over soft pads, an arpeggio, a round bass and light drums. Its last bar
/// sits on the dominant and leads back into the first, and every note tail and echo that
/// runs past the end is folded onto the start, so the loop has no seam.
class BackgroundMusic {
  public:
    /// The samples of one whole loop, mono at 44100 Hz, peak 0.7.
    static std::vector<float> Render();
};

}  // namespace zv
