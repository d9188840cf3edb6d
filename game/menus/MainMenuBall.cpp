#include "game/menus/MainMenuBall.h"

#include "game/base/GamePrefs.h"
#include "game/menus/LevelButton.h"
#include "game/menus/MainMenu.h"

namespace zv {

void MainMenuBall::Start() {
    const int last = std::min(98, static_cast<int>(levels.size()) - 1);
    for (int i = last; i >= 1; --i) {
        GameObject* entry = levels[i].get();
        LevelButton* button = entry ? entry->GetComponent<LevelButton>() : nullptr;
        if (!button) continue;
        if (GamePrefs::GetString("Level" + button->levelCount + "Unlocked") != "unlocked") continue;
        // The marker never rests on a button that cannot be played: the unlock written by the
        // last level names a level this build does not have.
        int level = 0;
        try {
            level = std::stoi(button->levelCount);
        } catch (const std::exception&) {
            continue;
        }
        if (!MainMenu::LevelExists(level)) continue;
        Vec3 p = entry->transform().position();
        position = {p.x, p.y - positionYmodifier, 0};
        transform().SetPosition(position);
        return;
    }
}

}  // namespace zv
