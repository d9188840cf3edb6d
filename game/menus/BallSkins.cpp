#include "game/menus/BallSkins.h"

namespace zv {

// Coins come from the daily table (2700 a cycle of ten claims, one claim every four hours) and
// from the gifts after three-star results (about 75 coins each on average). Stars: three per
// level, 150 in all. Prices rise by 100 a skin and faster at the end; gates rise by a little
// over two levels' worth of stars a skin at first and end at 145, so the last skin asks for a
// nearly perfect run.
const std::array<BallSkin, 21>& BallSkins() {
    static const std::array<BallSkin, 21> skins{{
        {"Sprites/Ball/starBall", 0, 0},    {"Sprites/Ball/ball1", 100, 3},
        {"Sprites/Ball/ball2", 200, 6},     {"Sprites/Ball/ball3", 300, 10},
        {"Sprites/Ball/ball4", 400, 15},    {"Sprites/Ball/ball5", 500, 20},
        {"Sprites/Ball/ball6", 600, 26},    {"Sprites/Ball/ball7", 700, 32},
        {"Sprites/Ball/ball8", 800, 38},    {"Sprites/Ball/ball9", 900, 45},
        {"Sprites/Ball/ball10", 1000, 52},  {"Sprites/Ball/ball11", 1100, 60},
        {"Sprites/Ball/ball12", 1200, 68},  {"Sprites/Ball/ball13", 1300, 76},
        {"Sprites/Ball/ball14", 1400, 84},  {"Sprites/Ball/ball15", 1500, 92},
        {"Sprites/Ball/ball16", 1600, 100}, {"Sprites/Ball/ball17", 1800, 110},
        {"Sprites/Ball/ball18", 2000, 120}, {"Sprites/Ball/ball19", 2500, 132},
        {"Sprites/Ball/ball20", 3000, 145},
    }};
    return skins;
}

}  // namespace zv
