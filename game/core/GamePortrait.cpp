/*
 * Fills in a level's portrait and handles its two online buttons. Start takes the level number
 * from WinStars and chooses which button to show; Update then uses that number to look up the
 * stored time, and OpenLeaderboard to request the friends' board.
 */
#include "game/core/GamePortrait.h"

#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/core/GamePrefs.h"
#include "game/core/WinStars.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"

namespace zv {

void GamePortrait::Start() {
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    levelCount = ws ? ws->levelCount : 0;
    // At level 1, or at 0 when no WinStars is found, both buttons stay as the scene set them.
    if (levelCount > 1) {
        AwsManager* online = AwsManager::instance.get();
        const bool connected = online && online->fbConnected;
        if (leaderboardButon) leaderboardButon->SetActive(connected);
        if (facebookButton) facebookButton->SetActive(!connected);
    }
}

void GamePortrait::Update() {
    if (!timeText) return;
    // Level 3 reads the key "Level3Time".
    const int best = GamePrefs::GetInt("Level" + std::to_string(levelCount) + "Time");
    timeText->text = Leaderboard::CalculateIntToStringTime(best);
}

void GamePortrait::OpenLeaderboard() {
    if (Leaderboard* board = Leaderboard::instance.get()) board->ResetCamera();
    Ref<GamePortrait> self(this);
    // The answer may arrive after the portrait is gone, so it holds a Ref and tests it instead of
    // capturing the bare pointer.
    auto answer = [self](bool connected) {
        GamePortrait* p = self.get();
        if (!p) return;
        if (connected) {
            if (AwsManager* online = AwsManager::instance.get())
                p->StartRoutine(online->GetFriendsLeaderboard(p->levelCount));
        } else if (Leaderboard* board = Leaderboard::instance.get()) {
            board->ShowInternetMessage();
        }
    };
    if (AdManager* ads = AdManager::instance.get())
        StartRoutine(ads->CheckInternetConnection(answer));
    else
        answer(false);  // no probe in this run: nothing can be fetched
}

void GamePortrait::FbLogin() {
    if (Leaderboard* board = Leaderboard::instance.get()) board->ResetCamera();
    if (AwsManager* online = AwsManager::instance.get()) online->InitializeFb();
    // Hidden at the press, without waiting for the login's result.
    if (facebookButton) facebookButton->SetActive(false);
}

}  // namespace zv
