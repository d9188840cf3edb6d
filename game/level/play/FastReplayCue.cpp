/*
 * Adds up the time in which an attempt is under way with nothing moving, and shows the pulsing
 * label once it reaches kStillSeconds. Any movement, or the end of the attempt, sets the time back
 * to zero and hides the label.
 */
#include "game/level/play/FastReplayCue.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/base/Constants.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Win.h"

namespace zv {

namespace {
constexpr float kPulsePerSecond = 1.4f;
constexpr float kPulseGrowth = 0.12f;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

bool FastReplayCue::AnythingMoving() const {
    World& w = gameObject()->world();
    for (const char* tag : {Constants::BALL_TAG, Constants::BOMB_TAG, Constants::BOWLING_BALL_TAG})
        for (GameObject* o : w.FindGameObjectsWithTag(tag)) {
            auto* rb = o->GetComponent<Rigidbody2D>();
            // Without a body it rides the board to the next screen: still on its way.
            if (!rb || rb->velocity().Length() > kStillSpeed) return true;
        }
    // Also reached when no tagged object is left, so an emptied board counts as still.
    return false;
}

void FastReplayCue::Update() {
    Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr;
    Win* goal = win ? win->GetComponent<Win>() : nullptr;
    const bool underWay =
        g && g->playing && !g->go && !g->lose && !(goal && goal->fireworcksActive);
    const float dt = gameObject()->world().deltaTime();
    still_ = underWay && !AnythingMoving() ? still_ + dt : 0;
    const bool stuck = still_ >= kStillSeconds;
    // Switches the label only when the state changes, not every frame.
    if (stuck != stuck_ && label) label->SetActive(stuck);
    stuck_ = stuck;
    if (!stuck_ || !label) return;
    pulse_ += dt;
    // The sine is shifted to run from 0 to 2, so the scale swings between 1 and 1.12.
    const float s = 1 + kPulseGrowth * 0.5f * (1 + std::sin(pulse_ * kPulsePerSecond * kTwoPi));
    label->transform().SetLocalScale({s, s, 1});
}

}  // namespace zv
