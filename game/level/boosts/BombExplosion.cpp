/*
 * Starts a routine that waits kLifetime seconds and then destroys the blast's own object.
 */
#include "game/level/boosts/BombExplosion.h"

#include "engine/core/World.h"

namespace zv {

void BombExplosion::Start() {
    StartRoutine(RemoveLater());
}

Routine BombExplosion::RemoveLater() {
    co_await WaitForSeconds(kLifetime);
    gameObject()->world().Destroy(gameObject());
}

}  // namespace zv
