/*
 * Counts down to the next claim and carries the countdown over time spent closed or unfocused.
 * Each Update lowers the timer, splits it for display and stores it with the current moment.
 * RestoreTimer subtracts the wall-clock time since that moment from the stored value, so the two
 * entries belong together and must be written as a pair.
 */
#include "game/rewards/RewardTimer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/RewardClock.h"

namespace zv {

Ref<RewardTimer> RewardTimer::instance;

void RewardTimer::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
}

void RewardTimer::OnDestroy() {
    // A newer timer may have taken over `instance` in Awake, and its pointer must survive this
    // one's end.
    if (instance.get() == this) instance.reset();
}

void RewardTimer::Start() {
    // Restoring has to come before the first Update, which overwrites the stored moment and would
    // lose the time spent closed.
    if (GamePrefs::GetInt(Constants::FIRST_REWARD_DONE) == 1)
        RestoreTimer();
    else
        timer = 0;
    // A new player starts on day one with one boost of each kind.
    if (GamePrefs::GetInt(Constants::FIRST_TIME_PLAY) != 1) {
        GamePrefs::SetInt(Constants::DAY_COUNT, 1);
        GamePrefs::SetInt(Constants::GLASS_BOOST_COUNT, 1);
        GamePrefs::SetInt(Constants::BOWLING_BALL_BOOST_COUNT, 1);
        GamePrefs::SetInt(Constants::BOMB_BOOST_COUNT, 1);
        GamePrefs::SetInt(Constants::FIRST_TIME_PLAY, 1);
    }
}

void RewardTimer::Update() {
    if (timer > 0)
        timer -= Time::deltaTime();
    else
        timer = 0;
    // With 3725 seconds left the three fields become 1, 2 and 5.
    hour = static_cast<int>(std::fmod(timer / 3600.f, 24.f));
    minutes = static_cast<int>(std::fmod(timer / 60.f, 60.f));
    sec = static_cast<int>(std::fmod(timer, 60.f));
    GamePrefs::SetString(Constants::OLD_DATE, RewardClock::ToStoredText(RewardClock::NowTicks()));
    GamePrefs::SetFloat(Constants::TIMER, timer);
}

void RewardTimer::OnApplicationFocus(bool focused) {
    if (focused) RestoreTimer();
}

void RewardTimer::ResetTimer() {
    timer = Constants::ONE_DAY_TIME;
}

void RewardTimer::RestoreTimer() {
    std::string stored = GamePrefs::GetString(Constants::OLD_DATE);
    std::optional<int64_t> oldDate = RewardClock::FromStoredText(stored);
    if (!oldDate) {
        if (!stored.empty())
            Log::Print("RewardTimer: stored oldDate \"" + stored +
                       "\" is not a date; the countdown keeps its value");
        return;
    }
    currentDate = RewardClock::NowTicks();
    double elapsed = static_cast<double>(currentDate - *oldDate) /
                     static_cast<double>(RewardClock::kTicksPerSecond);
    // After a long absence this is negative; the next Update sets it to 0.
    timer = static_cast<float>(GamePrefs::GetFloat(Constants::TIMER) - elapsed);
}

}  // namespace zv
