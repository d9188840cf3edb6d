// The first sign-in on a device: the cloud save and the device's own progress merged, both ways.
#include "game/online/AwsManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/level/play/Gameplay.h"
#include "game/online/CloudSaveText.h"
#include "game/online/Leaderboard.h"
#include "platform/aws/CognitoDataset.h"

namespace zv {

// ---- the first sign-in on this device ----

void AwsManager::FirstTimeUpdatePlayerData() {
    // The count stops at the first level without the unlock mark, so a gap ends it: with levels 1,
    // 2, 3 and 5 marked, n is 3. kMaxLevels bounds the loop when every key is marked.
    Log::Print("first time update player data");
    int n = 0;
    while (n < cloud::kMaxLevels &&
           GamePrefs::GetString(cloud::LevelKey(n + 1, "Unlocked")) == Constants::UNLOCKED)
        ++n;
    FirstUpdateNewAwsPlayer(n);
}

// Puts all values into the dataset before the single Synchronize at the end, so that one
// synchronisation covers them together. The times take another way, level by level, into the
// leaderboard table.
void AwsManager::FirstUpdateNewAwsPlayer(int unlockedLevels) {
    Log::Print("first update new aws player");
    const int n = unlockedLevels;
    unlockedL = n;
    if (playerInfo) {
        playerInfo->Put("unlockedLevels", std::to_string(n));
        playerInfo->Put("unlockedBalls", GamePrefs::GetString(Constants::UNLOCKED_BALLS));
        playerInfo->Put("coins", std::to_string(GamePrefs::GetInt(Constants::COIN_COUNT)));
        // With n of 0 or 1 no level is finished, the list is empty and the "stars" key is left
        // alone.
        std::string stars = CalculateStarsForAwsUpload(n);
        if (!stars.empty()) playerInfo->Put("stars", stars);
    }
    // Level 1 has no leaderboard, and level n is unlocked but not finished yet.
    for (int level = 2; level <= n - 1; ++level)
        AddTimeToTable(level, GamePrefs::GetInt(cloud::LevelKey(level, "Time")));
    // This mark opens the gate in UpdateAwsPlayerInfo, which does nothing until FirstLoginDone
    // reads "true".
    GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
    Synchronize();
    if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
}

std::string AwsManager::CalculateStarsForAwsUpload(int unlockedLevels) {
    Log::Print("calculate stars for aws upload");
    std::string out;
    // Each number is followed by a point, the last one too, because Tokens drops whatever has no
    // point after it. Three unlocked levels with 3 and 2 stars on the first two give "3.2.".
    for (int level = 1; level <= unlockedLevels - 1; ++level)
        out += std::to_string(GamePrefs::GetInt(cloud::LevelKey(level, "Stars"))) + ".";
    return out;
}

void AwsManager::FirstUpdateExistingAwsPlayer() {
    Log::Print("first update existying aws player");
    // Without a dataset the method leaves before the first-login mark is written, so the device
    // does not count as merged.
    if (!playerInfo) return;
    // A missing or unreadable count becomes 0, and the clamp keeps the loop and the keys below
    // within 0 to 99 whatever the cloud holds.
    std::optional<int> levels =
        cloud::Decimal(playerInfo->Get("unlockedLevels").value_or(""), "unlockedLevels");
    unlockedL = std::clamp(levels.value_or(0), 0, cloud::kMaxLevels);
    if (std::optional<int> coins = cloud::Decimal(playerInfo->Get("coins").value_or(""), "coins"))
        GamePrefs::SetInt(Constants::COIN_COUNT, *coins);

    // Handles the finished levels only. With unlockedL at 4, levels 1 to 3 are unlocked here, 2
    // and 3 are scanned for their times, and level 4 is unlocked after the loop.
    for (int level = 1; level <= unlockedL - 1; ++level) {
        GamePrefs::SetString(cloud::LevelKey(level, "Unlocked"), Constants::UNLOCKED);
        if (level >= 2) {
            Log::Print("scaning table level " + std::to_string(level));
            ScanTable(level);
        }
    }
    GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
    // With 0 or 1 unlocked levels there is no finished level and so no star or time to bring back;
    // the coins have been set by now.
    if (unlockedL < 2) {
        if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
        return;
    }
    GamePrefs::SetString(cloud::LevelKey(unlockedL, "Unlocked"), Constants::UNLOCKED);
    CalculateStarsDownloadedFromAws(playerInfo->Get("stars").value_or(""));
    CalculateUnlockedBalls(playerInfo->Get("unlockedBalls").value_or(""));
    if (unlockedL == 2) {
        // No level has a time to restore, so no scan answers with the reload: the window closes
        // and the game reloads here, so that the menu shows level 2 and the restored stars.
        if (Leaderboard* board = Leaderboard::instance.get()) board->HideLeaderboard();
        StartRoutine(ReloadGame());
    }
}

void AwsManager::CalculateStarsDownloadedFromAws(const std::string& stars) {
    Log::Print("calculate stars downloaded from aws");
    // The level advances before the token is read, so a bad piece costs only its own level:
    // "3.x.2." sets level 1 to 3 and level 3 to 2, and level 2 keeps its value.
    int level = 0;
    for (const std::string& token : cloud::Tokens(stars)) {
        ++level;
        if (std::optional<int> s = cloud::Decimal(token, "stars of level " + std::to_string(level)))
            GamePrefs::SetInt(cloud::LevelKey(level, "Stars"), *s);
    }
}

void AwsManager::CalculateUnlockedBalls(const std::string& balls) {
    Log::Print("calculate unlocked balls");
    for (const std::string& token : cloud::Tokens(balls)) {
        // The number is only a check; the key is built from the token's own text, so "4" sets
        // "ball4Unlocked".
        if (!cloud::Decimal(token, "ball number")) continue;
        GamePrefs::SetInt("ball" + token + "Unlocked", 1);
    }
}

Routine AwsManager::ReloadGame() {
    Log::Print("reloading game");
    World& world = gameObject()->world();
    // The menu plays its own leaving transition when it hears this; a level is told here.
    if (GameEvent<events::ReloadStarting>::Send({}) > 0) {
    } else if (Gameplay* level = world.FindObjectOfType<Gameplay>()) {
        // A level without a loading animation still reloads, just without the transition.
        if (level->loadingAnimation) level->loadingAnimation->SetTrigger("end");
    }
    co_await WaitForSeconds(1.5f);
    world.LoadScene(Constants::MAIN_MENU_SCENE);
}

}  // namespace zv
