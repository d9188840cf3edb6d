/*
 * Spins a blade by a fixed angle per frame, whatever the frame time, and deactivates its object
 * when something tagged as a bomb hits it.
 */
#include "game/level/hazards/Saw.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "game/base/Constants.h"

namespace zv {

void Saw::Update() {
    transform().SetLocalAngle(transform().localAngle() + kTurnPerFrame);
}

void Saw::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag(Constants::BOMB_TAG))
        gameObject()->SetActive(false);
}

}  // namespace zv
