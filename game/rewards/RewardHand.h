#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

/// The hand that bobs over the day of the daily reward table that can be claimed: from the
/// day down one world unit and back, at 2 world units per second.
class RewardHand : public Behaviour {
  public:
    /// The table's object (it carries DailyReward).
    Ref<GameObject> dailyReward;

    void OnEnable() override;
    void Update() override;

  private:
    Vec2 initialPosition;
    Vec2 targetPosition;
    bool moveDown = true;
};

}  // namespace zv
