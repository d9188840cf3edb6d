/*
 * Moves a counter to its target and sees that its amount is added, either on landing or at
 * destruction.
 */
#include "game/rewards/RewardCounter.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void RewardCounter::Update() {
    GameObject* target = Target();
    if (!target) return;
    Vec3 p = transform().position();
    Vec2 goal = target->transform().position().xy();
    Vec2 to = goal - p.xy();
    float dist = to.Length();
    float step = kSpeed * Time::deltaTime();
    // Taking the goal itself on the last step prevents overshoot and a division by zero when
    // `dist` is 0.
    Vec2 next = dist <= step ? goal : p.xy() + to * (step / dist);
    transform().SetPosition({next.x, next.y, p.z});
    if ((goal - next).Length() < kArrival) {
        if (DailyReward* table = DailyReward::instance.get()) {
            Arrive(*table);
            // Without a table this stays false, so OnDestroy banks the amount.
            landed_ = true;
        }
        gameObject()->world().Destroy(gameObject());
        SetEnabled(false);
    }
}

void RewardCounter::OnDestroy() {
    if (!landed_) Bank();
}

}  // namespace zv
