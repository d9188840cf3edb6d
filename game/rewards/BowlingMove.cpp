/*
 * Adds two bowling balls to the saved count, through the table in Arrive or without one in Bank.
 */
#include "game/rewards/BowlingMove.h"

#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void BowlingMove::Awake() {
    if (DailyReward* table = DailyReward::instance.get()) bowlingCounter = table->bowlingCounter;
}

// The table loaded its count in OnEnable, so saving that keeps display and preferences equal.
void BowlingMove::Arrive(DailyReward& table) {
    table.bowlingBallBoost += 2;
    GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT, table.bowlingBallBoost);
}

void BowlingMove::Bank() {
    GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT,
                      GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT) + 2);
}

}  // namespace zv
