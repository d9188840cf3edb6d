#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zv {

/// The one place the game reads the wall clock: the reward countdown measures the time that
/// passed while the game was closed or in the background. Nothing in a simulation step reads
/// it. Moments are date-time ticks: 100-nanosecond steps since midnight, 1 January of year 1,
/// universal time.
class RewardClock {
  public:
    /// Ticks from year 1 to the Unix epoch (1970-01-01T00:00:00Z).
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    static constexpr int64_t kTicksPerSecond = 10000000LL;

    /// Now, read from the system clock or from the source a test put in.
    static int64_t NowTicks();
    /// Replaces the clock (tests); an empty function goes back to the system clock.
    static void SetSource(std::function<int64_t()> source);

    /// The stored form of a moment: the signed 64-bit date-time value with the local-time kind
    /// mark (2) in bits 62 and 63, as decimal text, so it reads negative.
    static std::string ToStoredText(int64_t ticks);
    /// The moment of a stored text (the kind bits dropped), or nothing when it is not a decimal
    /// 64-bit integer.
    static std::optional<int64_t> FromStoredText(const std::string& text);
};

}  // namespace zv
