#pragma once
#include <string>
#include <utility>

namespace zv {

/// One leaderboard row: a player's Facebook id and a packed level time.
struct Players {
    Players() = default;
    Players(std::string id, int time) : id(std::move(id)), time(time) {}

    std::string id;
    int time = 0;

    bool operator==(const Players&) const = default;
};

}  // namespace zv
