/*
 * Splits a packed decimal time into minutes, seconds and hundredths and joins them with colons.
 */
#include "game/base/TimeText.h"

namespace zv {

std::string PackedTimeText(int time) {
    const int minutes = time / 10000;
    // For 123456, dividing leaves 1234 and the remainder leaves 34 seconds.
    const int seconds = (time / 100) % 100;
    const int hundredths = time % 100;
    auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(minutes) + ":" + twoDigits(seconds) + ":" + twoDigits(hundredths);
}

}  // namespace zv
