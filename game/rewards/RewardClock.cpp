/*
 * Supplies the time in 100-nanosecond ticks, from the system clock or a replacement source, and
 * converts ticks to and from decimal text. The text carries a kind mark in its top two bits and
 * the ticks in the low 62.
 */
#include "game/rewards/RewardClock.h"

#include <charconv>
#include <chrono>

namespace zv {

namespace {

constexpr uint64_t kTickMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t kLocalKind = uint64_t{2} << 62;

std::function<int64_t()>& Source() {
    static std::function<int64_t()> source;
    return source;
}

}  // namespace

int64_t RewardClock::NowTicks() {
    if (Source()) return Source()();
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    return kUnixEpochTicks + sinceEpoch.count() / 100;
}

void RewardClock::SetSource(std::function<int64_t()> source) {
    Source() = std::move(source);
}

std::string RewardClock::ToStoredText(int64_t ticks) {
    // The mark sets the sign bit, so the text is negative: 5 ticks become -9223372036854775803.
    uint64_t bits = (static_cast<uint64_t>(ticks) & kTickMask) | kLocalKind;
    return std::to_string(static_cast<int64_t>(bits));
}

std::optional<int64_t> RewardClock::FromStoredText(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Trailing characters fail too: "12x" stops before the end.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return static_cast<int64_t>(static_cast<uint64_t>(value) & kTickMask);
}

}  // namespace zv
