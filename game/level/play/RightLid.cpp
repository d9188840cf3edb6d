/*
 * Slides a lid between local x 67 and 192 on the same kind of timer as LeftLid. The two share no
 * state, so they keep step only when given the same times.
 */
#include "game/level/play/RightLid.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zv {

void RightLid::Start() {
    positionXon = 67;
    positionXoff = 192;
    position = transform().localPosition();
}

void RightLid::Update() {
    seconds += gameObject()->world().deltaTime();
    if (moving) {
        if (on) {
            if (seconds > open) {
                // It takes 125 steps to get out; `seconds` runs on meanwhile and is cleared on
                // arrival.
                if (position.x < positionXoff) {
                    position.x += 1;
                } else {
                    seconds = 0;
                    on = false;
                }
            }
        } else if (seconds > close) {
            if (position.x > positionXon) {
                position.x -= 1;
            } else {
                seconds = 0;
                on = true;
            }
        }
    }
    transform().SetLocalPosition(position);
}

}  // namespace zv
