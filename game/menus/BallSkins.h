#pragma once
#include <array>

namespace zv {

/// One skin of the ball shop, in list order: its sprite, its price in coins and the total stars
/// it needs.
struct BallSkin {
    const char* spritePath;
    int cost;
    int starsRequired;
};

/// The shop's 21 skins. Skin 0 is the free star ball; the others climb in price and in stars
/// so that a player who plays every level and claims the daily rewards opens a new skin every
/// few levels, and the last one asks for nearly every star of the 50 levels.
const std::array<BallSkin, 21>& BallSkins();

}  // namespace zv
