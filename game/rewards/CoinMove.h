#pragma once
#include "game/rewards/RewardCounter.h"

namespace zv {

/// A coin counter of a claimed day: adds `plusCoins` to the table's coins when it lands.
class CoinMove : public RewardCounter {
  public:
    /// The coins it brings.
    int plusCoins = 0;

    void Awake() override;

  protected:
    GameObject* Target() const override { return coinCounter.get(); }
    void Arrive(DailyReward& table) override;
    void Bank() override;

  private:
    /// Where it lands, taken from the daily reward table when it is made.
    Ref<GameObject> coinCounter;
};

}  // namespace zv
