/*
 * Polls the stored sprite path every frame and looks the sprite up only when the path differs from
 * the held one.
 */
#include "game/menus/ChangeBallSprite.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"

namespace zv {

void ChangeBallSprite::Start() {
    defaultBallSprite = Sprite::Load(Constants::STAR_BALL_PATH);
}

void ChangeBallSprite::Update() {
    const std::string path = GamePrefs::GetString(Constants::SELECTED_BALL_SPRITE);
    if (!selectedBallSprite || selectedBallSprite->path() != path)
        selectedBallSprite = path.empty() ? nullptr : Sprite::Find(path);
    // A lookup that finds nothing leaves the default showing and is tried again next frame.
    if (Image* img = gameObject()->GetComponent<Image>())
        img->sprite = selectedBallSprite ? selectedBallSprite : defaultBallSprite;
}

}  // namespace zv
