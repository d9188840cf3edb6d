#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zv::cloud {

/// Levels counted and restored at most: the game's 50 and the "unlocked" mark one past the last.
constexpr int kMaxLevels = 99;

/// "Level<level><what>": the saved names of a level's stars, time and unlock mark.
std::string LevelKey(int level, const char* what);
/// The player has signed in on this device before ("fbFirstLoginDone").
bool FirstLoginDone();
/// A whole decimal number of the cloud save; anything else logs one line and gives nothing.
std::optional<int> Decimal(const std::string& text, const std::string& what);
/// The pieces of a "3.2.3." list: the characters before each point; what follows the last
/// point is dropped.
std::vector<std::string> Tokens(const std::string& text);

}  // namespace zv::cloud
