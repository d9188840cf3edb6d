/*
 * Runs the level select from two sides: Update scrolls the list by the marker's height, and the
 * public methods answer presses. PortraitOn stores the level that LoadScene and OpenLeaderboard
 * later use, so it has to run before them. Both ways out of the menu go through ChangeScene, which
 * lets the first request win. Stored unlocks and the sign-in flag come from GamePrefs, while the
 * online managers are reached through their instances and checked for null.
 */
#include "game/menus/MainMenu.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/app/Browser.h"
#include "engine/app/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/base/Constants.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/rewards/RewardTimer.h"

namespace zv {

namespace {

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// Gives keys such as "Level7Unlocked". LevelButton and MainMenuBall build the same text
// themselves, so a change here must be made there too.
std::string UnlockKey(int level) {
    return "Level" + std::to_string(level) + "Unlocked";
}

// The reward countdown is ready for a claim: its remaining time is exactly 0.
bool RewardReady() {
    return RewardTimer::instance && RewardTimer::instance->timer == 0;
}

}  // namespace

bool MainMenu::LevelExists(int level) {
    return World::HasScene("Level" + std::to_string(level));
}

bool MainMenu::LevelPlayable(int level) {
    return GamePrefs::GetString(UnlockKey(level)) == Constants::UNLOCKED && LevelExists(level);
}

void MainMenu::Start() {
    GameEvent<events::UpdateAvailable>::Listen(this, [this](const auto&) { SetUpdateActive(); });
    // Only plays the closing transition; it loads no scene and leaves `leaving` untouched.
    GameEvent<events::ReloadStarting>::Listen(this, [this](const auto&) {
        if (loadingAnim) loadingAnim->SetTrigger("end");
    });
    // Written on every start, so a new player has one level open.
    GamePrefs::SetString(UnlockKey(1), Constants::UNLOCKED);
    AwsManager* aws = AwsManager::instance.get();
    if (GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) == "true" && aws && !aws->fbConnected)
        aws->InitializeFb();
    if (RewardReady()) OpenDailyReward();
}

void MainMenu::Update() {
    if (!scrollContainer || !ballShadow) return;
    // The cap keeps 1 - d from going negative and turning a scroll around. At d = 0.02 a scroll up
    // moves 3 * 0.98 = 2.94 units in this frame.
    const float d = std::min(gameObject()->world().deltaTime(), 1.f);
    Transform& container = scrollContainer->transform();
    auto move = [&](float dy) {
        Vec3 p = container.position();
        container.SetPosition({p.x, p.y + dy, p.z});
    };
    float y = ballShadow->transform().position().y;
    if (firstScroll) {
        // The opening scroll lowers the list until the marker is at -1 or below. Until then the
        // early return holds back the arrow buttons and the scrolls asked for by a press.
        if (y > -1) {
            move(-10 * (1 - d));
            return;
        }
        // scrollDown starts out true, so it is cleared here to keep a second scroll from following
        // the opening one.
        scrollDown = false;
        firstScroll = false;
    } else {
        if (scrollUp) {
            if (y < -2)
                move(3 * (1 - d));
            else
                scrollUp = false;
        }
        if (scrollDown) {
            if (y > 2)
                move(-3 * (1 - d));
            else
                scrollDown = false;
        }
    }
    // Read again because the list may have moved above; the old height could show the wrong arrow
    // for a frame.
    y = ballShadow->transform().position().y;
    Show(scrollDownButton, y > 11);
    Show(scrollUpButton, y < -11);
}

void MainMenu::ScrollUp() {
    scrollUp = true;
}

void MainMenu::ScrollDown() {
    scrollDown = true;
}

void MainMenu::PortraitOn(int level) {
    levelNumber = level;
    Show(portrait, true);
}

void MainMenu::SetBumperText(int bumper) {
    if (bumperText) bumperText->text = std::to_string(bumper);
}

void MainMenu::PortraitOff() {
    Show(portrait, false);
}

void MainMenu::LoadScene() {
    // A level that is stored as unlocked but has no scene in this build (the one after the last
    // level) stays closed, like a locked one.
    if (!LevelPlayable(levelNumber)) return;
    StartRoutine(ChangeScene("Level" + std::to_string(levelNumber)));
}

void MainMenu::LoadBallMenu() {
    StartRoutine(ChangeScene("Ball"));
}

// Takes the name by value: the routine still needs it after the wait, when a caller's temporary
// string would be gone.
Routine MainMenu::ChangeScene(std::string scene) {
    if (leaving) co_return;
    leaving = true;
    if (loadingAnim) loadingAnim->SetTrigger("end");
    co_await WaitForSeconds(1.5f);
    gameObject()->world().LoadScene(scene);
}

void MainMenu::OpenLeaderboard() {
    const bool signedInBefore = GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) == "true";
    Leaderboard* board = Leaderboard::instance.get();
    if (board) board->ResetCamera();
    // Without an earlier sign-in the board opens directly, with no connection check.
    if (!signedInBefore) {
        if (board) board->ShowLeaderboard(levelNumber);
        return;
    }
    // The answer can come after a wait, so it tests self before use and carries the level as it
    // was at the press, even if another panel is opened meanwhile.
    Ref<MainMenu> self = this;
    const int level = levelNumber;
    auto answer = [self, level](bool connected) {
        if (!self) return;
        if (connected) {
            if (AwsManager* aws = AwsManager::instance.get())
                self->StartRoutine(aws->GetFriendsLeaderboard(level));
        } else if (Leaderboard* lb = Leaderboard::instance.get()) {
            lb->ShowInternetMessage();
        }
    };
    if (AdManager* ads = AdManager::instance.get())
        StartRoutine(ads->CheckInternetConnection(answer));
    else
        answer(false);  // no probe in this run: nothing can be fetched, and the window must go
}

void MainMenu::OpenDailyReward() {
    Show(dailyReward, true);
}

void MainMenu::UpdateGame() {
    Browser::OpenUrl(Settings::Get().String("store.page_url"));
}

void MainMenu::FbLogin() {
    if (Leaderboard* board = Leaderboard::instance.get()) board->ResetCamera();
    if (AwsManager* aws = AwsManager::instance.get()) aws->InitializeFb();
    Show(facebookButton, false);
}

void MainMenu::SetUpdateActive() {
    Show(updateG, true);
}

}  // namespace zv
