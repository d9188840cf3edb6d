/*
 * Each frame this finds the BallMenu skins whose sprite path equals the stored selection and moves
 * the glow to that skin's local position plus (0, 50, -100); when nothing matches, the glow stays
 * where it was.
 */
#include "game/menus/Shine.h"

#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/menus/BallMenu.h"
#include "game/menus/SelectBall.h"

namespace zv {

void Shine::Start() {
    shineOffset = {0, 50, -100};
}

void Shine::Update() {
    BallMenu* menu = ballMenu ? ballMenu->GetComponent<BallMenu>() : nullptr;
    if (!menu) return;
    const std::string selected = GamePrefs::GetString(Constants::SELECTED_BALL_SPRITE);
    for (auto& obj : menu->balls) {
        SelectBall* skin = obj ? obj->GetComponent<SelectBall>() : nullptr;
        if (skin && skin->spritePath == selected)
            transform().SetLocalPosition(obj->transform().localPosition() + shineOffset);
    }
}

}  // namespace zv
