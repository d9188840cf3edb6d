#pragma once
#include <cstdint>

namespace zv {

/// The game's random numbers: one seeded generator, so that a seeded run repeats exactly.
class Random {
  public:
    static void Seed(uint64_t seed);
    /// A whole number from `lo` up to but excluding `hi` (lo when hi <= lo).
    static int Range(int lo, int hi);
    /// A number from the closed range [lo, hi].
    static float Range(float lo, float hi);
    /// A number from [0, 1].
    static float value() { return Range(0.f, 1.f); }
};

}  // namespace zv
