/*
 * Turns its object by a fixed angle per frame, independent of frame time.
 */
#include "game/level/hazards/SpykeRotation.h"

#include "engine/core/GameObject.h"

namespace zv {

void SpykeRotation::Update() {
    transform().SetLocalAngle(transform().localAngle() - 10.f);
}

}  // namespace zv
