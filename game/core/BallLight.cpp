/*
 * Points its object's up axis straight up again on every update, so a rotation from elsewhere does
 * not last.
 */
#include "game/core/BallLight.h"

#include "engine/core/GameObject.h"

namespace zv {

void BallLight::Start() {
    direction = {0, 5};
}

void BallLight::Update() {
    transform().SetUp(direction);
}

}  // namespace zv
