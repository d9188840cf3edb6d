#pragma once
#include "game/rewards/RewardCounter.h"

namespace zv {

/// A glass counter of a claimed day: two big-win boosts when it lands.
class GlassMove : public RewardCounter {
  public:
    void Awake() override;

  protected:
    GameObject* Target() const override { return glassCounter.get(); }
    void Arrive(DailyReward& table) override;
    void Bank() override;

  private:
    /// Where it lands, taken from the daily reward table when it is made.
    Ref<GameObject> glassCounter;
};

}  // namespace zv
