/*
 * Alternates a barrier between a dead and a live phase with one timer that restarts at each
 * change. SetLive switches the arc and the collider together, so what is seen matches what can be
 * touched. Clearing `on` from outside takes effect at the next Update, which ends a running
 * discharge.
 */
#include "game/level/hazards/ElectricTimer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/LineRenderer.h"

namespace zv {

void ElectricTimer::Awake() {
    lr = gameObject()->GetComponent<LineRenderer>();
    col = gameObject()->GetComponent<BoxCollider2D>();
    audio = gameObject()->GetComponent<AudioSource>();
    SetLive(false);  // the barrier starts dead
}

void ElectricTimer::SetLive(bool live) {
    if (lr) lr->SetEnabled(live);
    if (col) col->SetEnabled(live);
}

void ElectricTimer::Update() {
    if (!on) {
        SetLive(false);
        // A barrier switched off mid-discharge falls silent with its arc.
        if (electricityOn && audio) audio->Stop();
        electricityOn = false;
        return;
    }
    timer += gameObject()->world().deltaTime();
    if (electricityOn) {
        if (timer > kLiveSeconds) {
            SetLive(false);
            timer = 0;
            electricityOn = false;
            // Armed again only when a discharge has run its full length, so the next one can be
            // heard.
            soundOn = true;
        }
    } else if (timer > delay) {
        SetLive(true);
        timer = 0;
        electricityOn = true;
        if (soundOn) {
            if (audio) audio->Play();
            soundOn = false;
        }
    }
}

}  // namespace zv
