#include "game/level/effects/Fire.h"

#include "engine/core/World.h"
#include "game/base/Constants.h"

namespace zv {

void Fire::Awake() {
    if (GameObject* ball = gameObject()->world().FindWithTag(Constants::BALL_TAG)) {
        transform().SetParent(&ball->transform(), false);
        // Drawn before the ball's picture, so that the flames trail behind it.
        transform().SetAsFirstSibling();
    }
}

}  // namespace zv
