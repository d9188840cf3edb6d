#include "game/level/play/GamePortrait.h"

#include "engine/ui/Text.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/base/TimeText.h"
#include "game/level/play/WinStars.h"

namespace zv {

void GamePortrait::Start() {
    WinStars* ws = winStars ? winStars->GetComponent<WinStars>() : nullptr;
    levelCount = ws ? ws->levelCount : 0;
    if (levelCount > 1) {
        const bool connected = PlayerAccount::SignedIn();
        if (leaderboardButon) leaderboardButon->SetActive(connected);
        if (facebookButton) facebookButton->SetActive(!connected);
    }
}

void GamePortrait::Update() {
    if (!timeText) return;
    const int best = GamePrefs::GetInt("Level" + std::to_string(levelCount) + "Time");
    // A level never won has no best time yet: a dash, not a time of nothing.
    timeText->text = best > 0 ? PackedTimeText(best) : "\u2013";
}

void GamePortrait::OpenLeaderboard() {
    // The leaderboard window answers: with the table, or with the no-connection message.
    GameEvent<events::LeaderboardRequested>::Send({levelCount});
}

void GamePortrait::FbLogin() {
    GameEvent<events::SignInRequested>::Send({});
    if (facebookButton) facebookButton->SetActive(false);
}

}  // namespace zv
