#include "game/menus/LevelButton.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/GamePrefs.h"
#include "game/menus/MainMenu.h"

namespace zv {

namespace {

void SetSprite(const Ref<GameObject>& obj, const std::shared_ptr<Sprite>& sprite) {
    if (!obj) return;
    if (Image* img = obj->GetComponent<Image>()) img->sprite = sprite;
}

}  // namespace

void LevelButton::Start() {
    starCount = GamePrefs::GetInt("Level" + levelCount + "Stars");
    status = GamePrefs::GetString("Level" + levelCount + "Unlocked");
    if (starCount >= 0 && starCount <= 3) {
        SetSprite(star1, starCount >= 1 ? goldStar : blackStar);
        SetSprite(star2, starCount >= 2 ? goldStar : blackStar);
        SetSprite(star3, starCount >= 3 ? goldStar : blackStar);
    }
    // A level still to come has a button but no scene: it stays closed even when the level
    // before it has written its unlock.
    bool exists = false;
    try {
        exists = MainMenu::LevelExists(std::stoi(levelCount));
    } catch (const std::exception&) {
    }
    Button* button = gameObject()->GetComponent<Button>();
    if (status == unlocked && exists) {
        if (Image* img = gameObject()->GetComponent<Image>()) img->sprite = greenButton;
    } else if (button) {
        button->SetInteractable(false);
    }
    if (levelText) levelText->text = levelCount;
}

}  // namespace zv
