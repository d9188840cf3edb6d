/*
 * Keeps a per-level answer on whether a best run exists, so the file is looked up only when the
 * panel's level changes, and drives the button's visibility from it. A press looks the run up
 * again, moves it into Replays and sets leaving_, which keeps the button hidden and ignores
 * further presses.
 */
#include "game/menus/BestRunButton.h"

#include "engine/anim/Animator.h"
#include "game/base/Constants.h"
#include "game/level/replay/ReplayStore.h"
#include "game/level/replay/Replays.h"
#include "game/menus/MainMenu.h"

namespace zv {

void BestRunButton::Update() {
    MainMenu* menu = mainMenu ? mainMenu->GetComponent<MainMenu>() : nullptr;
    const int level = menu ? menu->levelNumber : 0;
    if (level != shownFor_) {
        // Looked for once per level shown, not every frame: it is a file.
        shownFor_ = level;
        has_ = level > 0 && MainMenu::LevelPlayable(level) && ReplayStore::Best(level).has_value();
    }
    if (button && button->activeSelf() != (has_ && !leaving_)) button->SetActive(has_ && !leaving_);
}

void BestRunButton::Watch() {
    MainMenu* menu = mainMenu ? mainMenu->GetComponent<MainMenu>() : nullptr;
    if (!menu || leaving_) return;
    std::optional<ReplayRecord> best = ReplayStore::Best(menu->levelNumber);
    if (!best) {
        // Update hides the button on its next pass, without another lookup for the same level.
        has_ = false;
        return;
    }
    leaving_ = true;
    Replays::Open(*this, menu->loadingAnim.get(), std::move(*best), Constants::MAIN_MENU_SCENE);
}

}  // namespace zv
