/*
 * Sets the transform's up direction to (0, 5) every frame.
 */
#include "game/level/play/BallLight.h"

#include "engine/core/GameObject.h"

namespace zv {

void BallLight::Start() {
    direction = {0, 5};
}

void BallLight::Update() {
    transform().SetUp(direction);
}

}  // namespace zv
