/*
 * Adds plusCoins to the saved coins, through the table in Arrive or directly in Bank. Only Arrive
 * also calls the online update, after the new total is stored and while Facebook is connected.
 */
#include "game/rewards/CoinMove.h"

#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/online/AwsManager.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void CoinMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) coinCounter = table->coinCounter;
}

void CoinMove::Arrive(DailyReward& table) {
    table.coins += plusCoins;
    GamePrefs::SetInt(Constants::COIN_COUNT, table.coins);
    AwsManager* online = AwsManager::instance.get();
    if (online && online->fbConnected) online->UpdateAwsCoins();
}

void CoinMove::Bank() {
    GamePrefs::SetInt(Constants::COIN_COUNT, GamePrefs::GetInt(Constants::COIN_COUNT) + plusCoins);
}

}  // namespace zv
