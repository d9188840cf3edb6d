#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

/// The daily reward's countdown: four hours after each claim before the next day can be
/// claimed. Made once in the loading scene, it lives for the whole run and counts in every
/// scene. It saves itself every frame ("timer" and the moment "oldDate"), so the time the game
/// spends closed or in the background counts too.
class RewardTimer : public Behaviour {
  public:
    /// The countdown of the run, set when it is created.
    static Ref<RewardTimer> instance;

    /// Seconds left; 0 means a claim is possible.
    float timer = 0;
    /// Whole hours of `timer`, modulo 24.
    int hour = 0;
    /// Whole minutes of `timer`, modulo 60.
    int minutes = 0;
    /// Whole seconds of `timer`, modulo 60.
    int sec = 0;

    /// Starts the countdown over at ONE_DAY_TIME.
    void ResetTimer();
    /// Takes the stored countdown and subtracts the time passed since it was saved (at start-up
    /// after a first claim, and whenever the game gets the focus back). A missing or unreadable
    /// "oldDate" leaves `timer` as it is.
    void RestoreTimer();

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;

  private:
    /// The moment of the last elapsed-time check, in date-time ticks.
    int64_t currentDate = 0;
};

}  // namespace zv
