#include "engine/core/Random.h"

#include <random>

namespace zv {

namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e(0x5eed2026u);
    return e;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Engine().seed(seed);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Rejection keeps every value equally likely; the standard distributions differ between
    // library versions, this does not.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do
        r = Engine()();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    // 24 random bits over 2^24 - 1 steps reach both ends of the closed range.
    double u = static_cast<double>(Engine()() >> 40) / static_cast<double>((1u << 24) - 1);
    return static_cast<float>(lo + (hi - lo) * u);
}

}  // namespace zv
