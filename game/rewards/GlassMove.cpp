#include "game/rewards/GlassMove.h"

#include "game/core/Constants.h"
#include "game/core/PlayerPrefs.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void GlassMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) glassCounter = table->glassCounter;
}

void GlassMove::Arrive(DailyReward& table) {
    table.glassBoost += 2;
    PlayerPrefs::SetInt(Constants::GLASS_BOOST_COUNT, table.glassBoost);
}

void GlassMove::Bank() {
    PlayerPrefs::SetInt(Constants::GLASS_BOOST_COUNT,
                        PlayerPrefs::GetInt(Constants::GLASS_BOOST_COUNT) + 2);
}

}  // namespace zv
