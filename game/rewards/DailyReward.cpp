/*
 * Runs a ten-day cycle of rewards, with the current day kept in the preferences and the waiting
 * time in RewardTimer. Update reads that day again on each call and enables its button; the day
 * methods lead to Claim, which needs a finished countdown, moves the day on, restarts the timer
 * and spawns counters. Claim itself adds no coins or boosts: the counters do so through the
 * table's public counts, which OnEnable loads and Update displays.
 */
#include "game/rewards/DailyReward.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/rewards/BombMove.h"
#include "game/rewards/BowlingMove.h"
#include "game/rewards/CoinMove.h"
#include "game/rewards/GlassMove.h"
#include "game/rewards/RewardTimer.h"

namespace zv {

Ref<DailyReward> DailyReward::instance;

namespace {

// Without a RewardTimer this is false, so Claim does nothing and the hand is not switched on.
bool CountdownReady() {
    return RewardTimer::instance && RewardTimer::instance->timer == 0;
}

}  // namespace

void DailyReward::Awake() {
    instance = this;
}

void DailyReward::OnDestroy() {
    // Another table may have registered itself in its Awake since; only the one still registered
    // clears the reference.
    if (instance.get() == this) instance.reset();
}

// Loading on each enable picks up amounts that changed while the table was hidden.
void DailyReward::OnEnable() {
    coins = GamePrefs::GetInt(Constants::COIN_COUNT);
    bombBoost = GamePrefs::GetInt(Constants::BOMB_BOOST_COUNT);
    bowlingBallBoost = GamePrefs::GetInt(Constants::BOWLING_BALL_BOOST_COUNT);
    glassBoost = GamePrefs::GetInt(Constants::GLASS_BOOST_COUNT);
}

// Seconds show only in the last minute: 2, 5, 30 gives "Next in 2h 5m", while 0, 0, 30 gives "Next
// in 30s ".
std::string DailyReward::CountdownText(int hour, int minutes, int sec) {
    if (hour <= 0 && minutes <= 0) return "Next in " + std::to_string(sec) + "s ";
    return "Next in " + std::to_string(hour) + "h " + std::to_string(minutes) + "m";
}

void DailyReward::Update() {
    int d = GamePrefs::GetInt(Constants::DAY_COUNT);
    for (int i = 1; i <= static_cast<int>(days.size()); ++i) {
        GameObject* day = days[i - 1].get();
        GameObject* ok = i <= static_cast<int>(okDays.size()) ? okDays[i - 1].get() : nullptr;
        Button* button = day ? day->GetComponentInChildren<Button>(true) : nullptr;
        // With day 3 stored, days 1 and 2 show their mark and only day 3's button responds. The
        // button is enabled even while the countdown runs, because Claim checks that itself.
        if (ok) ok->SetActive(i < d);
        if (button) button->SetInteractable(i == d);
        if (i == d && day) {
            handPosition = day->transform().position().xy();
            if (hand && CountdownReady()) hand->SetActive(true);
        }
    }
    if (coinText) coinText->text = std::to_string(coins);
    if (bombText) bombText->text = std::to_string(bombBoost);
    if (bowlingText) bowlingText->text = std::to_string(bowlingBallBoost);
    if (glassText) glassText->text = std::to_string(glassBoost);
    if (time && RewardTimer::instance) {
        RewardTimer& t = *RewardTimer::instance;
        time->text = CountdownText(t.hour, t.minutes, t.sec);
    }
}

void DailyReward::Day1() {
    Claim(1);
}
void DailyReward::Day2() {
    Claim(2);
}
void DailyReward::Day3() {
    Claim(3);
}
void DailyReward::Day4() {
    Claim(4);
}
void DailyReward::Day5() {
    Claim(5);
}
void DailyReward::Day6() {
    Claim(6);
}
void DailyReward::Day7() {
    Claim(7);
}
void DailyReward::Day8() {
    Claim(8);
}
void DailyReward::Day9() {
    Claim(9);
}
void DailyReward::Day10() {
    Claim(10);
}

void DailyReward::CloseTable() {
    gameObject()->SetActive(false);
}

void DailyReward::Claim(int n) {
    if (!CountdownReady()) return;
    if (n == 1 && GamePrefs::GetInt(Constants::FIRST_REWARD_DONE) == 0)
        GamePrefs::SetInt(Constants::FIRST_REWARD_DONE, 1);
    AddDay();
    ResetTimer();
    GameObject* day = Day(n);
    // Days 1 to 6 pay 100 coins times the day, so day 4 brings 400. Days 7, 8 and 9 bring one kind
    // of boost each, and day 10 brings 600 coins with all three.
    if (n <= 6) {
        SpawnCoin(100 * n, day);
    } else if (n == 7) {
        SpawnBowling(day);
    } else if (n == 8) {
        SpawnBomb(day);
    } else if (n == 9) {
        SpawnGlass(day);
    } else {
        SpawnCoin(600, day);
        SpawnBowling(day);
        SpawnBomb(day);
        SpawnGlass(day);
    }
    if (hand) hand->SetActive(false);
    GamePrefs::Checkpoint();
}

void DailyReward::AddDay() {
    int d = GamePrefs::GetInt(Constants::DAY_COUNT);
    // Day 9 becomes 10, and 10 goes back to 1.
    GamePrefs::SetInt(Constants::DAY_COUNT, d <= 9 ? d + 1 : 1);
}

void DailyReward::ResetTimer() {
    if (RewardTimer::instance) RewardTimer::instance->ResetTimer();
}

// Days count from 1, so n = 1 reads days[0]. Out of range gives null, which SpawnImage accepts.
GameObject* DailyReward::Day(int n) const {
    return n >= 1 && n <= static_cast<int>(days.size()) ? days[n - 1].get() : nullptr;
}

GameObject* DailyReward::SpawnImage(GameObject* day, const std::shared_ptr<Sprite>& sprite,
                                    bool keepAspect) {
    // Without its day entry the counter starts on the table itself.
    Transform* parent = day ? &day->transform() : &transform();
    GameObject* o = GameObject::Create("Counter", parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetSizeDelta({120, 120});
    rt->SetAnchoredPosition({0, 0});
    auto* img = o->AddComponent<Image>();
    img->sprite = sprite;
    img->preserveAspect = keepAspect;
    return o;
}

void DailyReward::SpawnCoin(int amount, GameObject* day) {
    GameObject* o = SpawnImage(day, coinImage, false);
    // A CoinMove starts with zero coins, so the amount must be set before it lands.
    o->AddComponent<CoinMove>()->plusCoins = amount;
}

void DailyReward::SpawnBowling(GameObject* day) {
    SpawnImage(day, bowlingImage, false)->AddComponent<BowlingMove>();
}

void DailyReward::SpawnBomb(GameObject* day) {
    SpawnImage(day, bombImage, false)->AddComponent<BombMove>();
}

void DailyReward::SpawnGlass(GameObject* day) {
    // Only the glass picture keeps its proportions; the others are stretched to the 120 by 120
    // square.
    SpawnImage(day, glassImage, true)->AddComponent<GlassMove>();
}

}  // namespace zv
