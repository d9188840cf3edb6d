/*
 * Binds a named operation to a sound played through AudioManager.
 */
#include "game/audio/RollingBall.h"

#include "game/audio/AudioManager.h"

namespace zv {

void RollingBall::Awake() {
    // The lambda holds a raw this, so it must not run after destruction.
    RegisterOperation("PlayRollingBallSound", [this] { PlayRollingBallSound(); });
}

void RollingBall::PlayRollingBallSound() {
    if (AudioManager::instance) AudioManager::instance->Play("ballRoll");
}

}  // namespace zv
