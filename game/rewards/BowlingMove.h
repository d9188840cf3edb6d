#pragma once
#include "game/rewards/RewardCounter.h"

namespace zv {

/// A bowling ball counter of a claimed day: two bowling balls when it lands.
class BowlingMove : public RewardCounter {
  public:
    void Awake() override;

  protected:
    GameObject* Target() const override { return bowlingCounter.get(); }
    void Arrive(DailyReward& table) override;
    void Bank() override;

  private:
    /// Where it lands, taken from the daily reward table when it is made.
    Ref<GameObject> bowlingCounter;
};

}  // namespace zv
