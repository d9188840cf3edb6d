#pragma once
#include "game/rewards/RewardCounter.h"

namespace zv {

/// A bomb counter of a claimed day: two bombs when it lands.
class BombMove : public RewardCounter {
  public:
    void Awake() override;

  protected:
    GameObject* Target() const override { return bombCounter.get(); }
    void Arrive(DailyReward& table) override;
    void Bank() override;

  private:
    /// Where it lands, taken from the daily reward table when it is made.
    Ref<GameObject> bombCounter;
};

}  // namespace zv
