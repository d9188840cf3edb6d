#pragma once
#include <string>

namespace zv {

/// A time as the game stores it (minutes * 10000 + seconds * 100 + hundredths) in the
/// "M:SS:HH" form every panel shows: 10507 reads "1:05:07".
std::string PackedTimeText(int time);

}  // namespace zv
