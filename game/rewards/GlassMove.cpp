/*
 * Adds two glass boosts on landing, through the table's running total in Arrive or directly on the
 * stored count in Bank.
 */
#include "game/rewards/GlassMove.h"

#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void GlassMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) glassCounter = table->glassCounter;
}

void GlassMove::Arrive(DailyReward& table) {
    table.glassBoost += 2;
    // Stores the table's total: 3 becomes 5.
    GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT, table.glassBoost);
}

void GlassMove::Bank() {
    GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT,
                      GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT) + 2);
}

}  // namespace zv
