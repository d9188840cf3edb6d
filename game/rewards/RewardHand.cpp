/*
 * Bobs the hand between the table's hand position and a point one unit below it, turning round at
 * each end.
 */
#include "game/rewards/RewardHand.h"

#include "engine/core/Time.h"
#include "game/rewards/DailyReward.h"

namespace zv {

void RewardHand::OnEnable() {
    DailyReward* table = dailyReward ? dailyReward->GetComponent<DailyReward>() : nullptr;
    if (!table) return;
    initialPosition = table->handPosition;
    targetPosition = {initialPosition.x, initialPosition.y - 1};
    // Start on the day rather than gliding in from wherever the hand was last.
    Vec3 p = transform().position();
    transform().SetPosition({initialPosition.x, initialPosition.y, p.z});
}

void RewardHand::Update() {
    Vec2 goal = moveDown ? targetPosition : initialPosition;
    Vec3 p = transform().position();
    Vec2 to = goal - p.xy();
    float dist = to.Length();
    float step = 2 * Time::deltaTime();
    // The last step lands exactly on the goal. Otherwise a step of 2 / 60, about 0.033, could jump
    // over the 0.01 tolerance below again and again.
    Vec2 next = dist <= step ? goal : p.xy() + to * (step / dist);
    transform().SetPosition({next.x, next.y, p.z});
    if ((goal - next).Length() < 0.01f) moveDown = !moveDown;
}

}  // namespace zv
