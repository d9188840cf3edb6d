/*
 * Copies the menu's level number every frame and rebuilds the name and best time from it, so a
 * newly chosen level needs no extra call. CloseTrigger only fires the "close" trigger; the object
 * is switched off by PortraitOff, which Awake registers by name along with the two Facebook
 * operations.
 */
#include "game/menus/Portrait.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/menus/MainMenu.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"

namespace zv {

void Portrait::Awake() {
    RegisterOperation("PortraitOff", [this] { PortraitOff(); });
    RegisterOperation("ActivateFacebookButton", [this] { ActivateFacebookButton(); });
    RegisterOperation("FacebookTextOn", [this] { FacebookTextOn(); });
}

void Portrait::Start() {
    if (!anim) anim = gameObject()->GetComponent<Animator>();
}

void Portrait::Update() {
    // Without a menu the last levelCount stays in use.
    if (mainMenu)
        if (MainMenu* menu = mainMenu->GetComponent<MainMenu>()) levelCount = menu->levelNumber;
    const std::string n = std::to_string(levelCount);
    const std::string timeKey = "Level" + n + "Time";
    // A level with no stored time is shown as time 0.
    const int time = GamePrefs::HasKey(timeKey) ? GamePrefs::GetInt(timeKey) : 0;
    if (timeText) timeText->text = Leaderboard::CalculateIntToStringTime(time);
    if (levelText) levelText->text = "Level " + n;
}

void Portrait::CloseTrigger() {
    if (facebookButton) facebookButton->SetActive(false);
    if (anim) anim->SetTrigger("close");
}

void Portrait::PortraitOff() {
    gameObject()->SetActive(false);
}

void Portrait::ActivateFacebookButton() {
    AwsManager* aws = AwsManager::instance.get();
    // Also shown when there is no AwsManager, since only a live connection makes the button
    // needless.
    if (facebookButton && !(aws && aws->fbConnected)) facebookButton->SetActive(true);
}

void Portrait::FacebookTextOn() {
    if (facebookText && GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) != "true")
        facebookText->SetActive(true);
}

}  // namespace zv
