#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class DailyReward;

/// What the four flying counters share: each frame the counter flies towards its total on the
/// daily reward table at 10 world units per second, and when it is within 0.1 it lands (adds
/// its amount and stores it) and is destroyed. A counter that ends before it lands (the menu
/// is left with the table closed on it) puts its amount straight into the stored total, so
/// that a claimed reward is never lost.
class RewardCounter : public Behaviour {
  public:
    /// World units per second.
    static constexpr float kSpeed = 10.f;
    /// Distance at which a counter has landed.
    static constexpr float kArrival = 0.1f;

    void Update() override;
    void OnDestroy() override;

  protected:
    /// The object the counter flies to (null: it stays where it is).
    virtual GameObject* Target() const = 0;
    /// Adds the amount to the table's total and stores it.
    virtual void Arrive(DailyReward& table) = 0;
    /// Adds the amount to the stored total alone.
    virtual void Bank() = 0;

  private:
    bool landed_ = false;
};

}  // namespace zv
