/*
 * Adds two bombs to the saved count: Arrive raises the table's running count and stores it, while
 * Bank works on the stored count with no table.
 */
#include "game/rewards/BombMove.h"

#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void BombMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) bombCounter = table->bombCounter;
}

void BombMove::Arrive(DailyReward& table) {
    table.bombBoost += 2;
    GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, table.bombBoost);
}

void BombMove::Bank() {
    GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT,
                      GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT) + 2);
}

}  // namespace zv
