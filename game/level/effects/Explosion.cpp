/*
 * Finds the level controller on waking, then runs one delayed routine that flags the loss and ends
 * the effect.
 */
#include "game/level/effects/Explosion.h"

#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/level/play/Gameplay.h"

namespace zv {

void Explosion::Awake() {
    gameplay = gameObject()->world().FindWithTag(Constants::MAIN_CAMERA_TAG);
}

void Explosion::Start() {
    StartRoutine(ReportLoss());
}

Routine Explosion::ReportLoss() {
    co_await WaitForSeconds(1.0f);
    if (gameplay)
        if (auto* g = gameplay->GetComponent<Gameplay>()) g->lose = true;
    // Runs even when no Gameplay was found, so the object still goes.
    gameObject()->world().Destroy(gameObject());
}

}  // namespace zv
