/*
 * Swings four arms open and shut, with the left arm's rotation deciding when a movement ends and
 * the others simply following. Update waits out the pause, then calls Turn once a frame until the
 * limit is reached.
 */
#include "game/level/hazards/Gear.h"

#include "engine/core/World.h"
#include "game/base/GameSounds.h"

namespace zv {

namespace {
void TurnBy(const Ref<GameObject>& part, float degrees) {
    if (part) part->transform().SetLocalAngle(part->transform().localAngle() + degrees);
}
}  // namespace

void Gear::Turn(float leftDegrees) {
    if (!soundOn) {
        GameSounds::Play("gear");
        soundOn = true;
    }
    TurnBy(leftGear, leftDegrees);
    TurnBy(leftGear2, -leftDegrees);
    TurnBy(rightGear, -leftDegrees);
    TurnBy(rightGear2, -leftDegrees);
}

void Gear::Update() {
    seconds += gameObject()->world().deltaTime();
    if (seconds <= pause || !leftGear) return;
    const float z = leftGear->transform().localRotation().z;
    if (opening) {
        // The z component is sin(angle / 2). At 106 degrees it is about 0.799, so one more step of
        // 2 follows, and 108 degrees gives about 0.809 and stops.
        if (z < kOpenZ) {
            Turn(step);
        } else {
            soundOn = false;
            // Restarting the count here makes the pause run from the end of a movement, not from
            // its start.
            seconds = 0;
            opening = false;
        }
    } else {
        if (z > 0) {
            Turn(-step);
        } else {
            soundOn = false;
            seconds = 0;
            opening = true;
        }
    }
}

}  // namespace zv
