#include "game/rewards/BombMove.h"

#include "game/core/Constants.h"
#include "game/core/PlayerPrefs.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void BombMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) bombCounter = table->bombCounter;
}

void BombMove::Arrive(DailyReward& table) {
    table.bombBoost += 2;
    PlayerPrefs::SetInt(Constants::BOMB_BOOST_COUNT, table.bombBoost);
}

void BombMove::Bank() {
    PlayerPrefs::SetInt(Constants::BOMB_BOOST_COUNT,
                        PlayerPrefs::GetInt(Constants::BOMB_BOOST_COUNT) + 2);
}

}  // namespace zv
