/*
 * Slides a lid back and forth on a two-phase timer: `on` tells the phase, `seconds` waits it out,
 * and then each frame moves `position` one unit until the end is reached.
 */
#include "game/level/play/LeftLid.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/base/GameSounds.h"

namespace zv {

void LeftLid::Start() {
    positionXon = -67;
    positionXoff = -192;
    position = transform().localPosition();
}

void LeftLid::Update() {
    seconds += gameObject()->world().deltaTime();
    if (moving) {
        if (on) {
            if (seconds > open) {
                // From -67 to -192 takes 125 steps. The frame after the last one clears the timer,
                // so the open rest is counted from the end of the slide.
                if (position.x > positionXoff) {
                    if (sound) {
                        GameSounds::Play("lid");
                        sound = false;
                    }
                    position.x -= 1;
                } else {
                    seconds = 0;
                    on = false;
                    sound = true;
                }
            }
        } else if (seconds > close) {
            if (position.x < positionXon) {
                if (sound) {
                    GameSounds::Play("lid");
                    sound = false;
                }
                position.x += 1;
            } else {
                seconds = 0;
                on = true;
                sound = true;
            }
        }
    }
    transform().SetLocalPosition(position);
}

}  // namespace zv
