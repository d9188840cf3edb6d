#include "game/rewards/CoinMove.h"

#include "game/core/Constants.h"
#include "game/core/GamePrefs.h"
#include "game/online/AwsManager.h"
#include "game/rewards/DailyReward.h"

namespace zv {

namespace {

// The cloud save of the coins belongs to the online manager; until it offers the call, a
// signed-in player's coins stay on the device like everyone else's.
template <class Manager>
void PushCoins(Manager& manager) {
    if constexpr (requires { manager.UpdateAwsCoins(); }) manager.UpdateAwsCoins();
}

}  // namespace

void CoinMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) coinCounter = table->coinCounter;
}

void CoinMove::Arrive(DailyReward& table) {
    table.coins += plusCoins;
    GamePrefs::SetInt(Constants::COIN_COUNT, table.coins);
    AwsManager* online = AwsManager::instance.get();
    if (online && online->fbConnected) PushCoins(*online);
}

void CoinMove::Bank() {
    GamePrefs::SetInt(Constants::COIN_COUNT, GamePrefs::GetInt(Constants::COIN_COUNT) + plusCoins);
}

}  // namespace zv
