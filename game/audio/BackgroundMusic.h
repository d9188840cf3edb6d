#pragma once
#include <stop_token>
#include <vector>

namespace zv {

/// The background music: a calm 16-bar loop in C major at 100 beats a minute (38.4 s), a
/// plucked melody over soft pads, an arpeggio, a round bass and light drums. Its last bar
/// sits on the dominant and leads back into the first, and every note tail and echo that
/// runs past the end is folded onto the start, so the loop has no seam.
class BackgroundMusic {
  public:
    static constexpr int kBars = 16;
    /// The loop's length: 16 bars of eight 0.3 s eighths.
    static constexpr double kSeconds = kBars * 8 * 0.3;

    /// The samples of one whole loop, mono at 44100 Hz, peak 0.7. Gives up, returning nothing,
    /// when `stop` is requested. Besides the loop itself it holds about one more loop's worth
    /// of samples while it works.
    static std::vector<float> Render(const std::stop_token& stop = {});
};

}  // namespace zv
