#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The leaderboard window, kept across scenes; its time formatting serves the result panels.
class Leaderboard : public Behaviour {
  public:
    static Ref<Leaderboard> instance;

    /// The window's dark background, its table, loading animation and frame (made with the
    /// window; those not made yet stay empty).
    Ref<GameObject> leaderboardDB, leaderboardTable, loadingAnim, leaderboardBorder;
    /// The no-connection message (carries InternetMessage).
    Ref<GameObject> internetMessage;

    /// Binds the window to the current scene and shows it waiting.
    void ResetCamera();
    /// Shows the no-connection message, which fades by itself.
    void ShowInternetMessage();

    /// A packed level time (minutes x 10000 + seconds x 100 + hundredths) as "m:ss:hh":
    /// 10507 gives "1:05:07", 0 gives "0:00:00".
    static std::string CalculateIntToStringTime(int time);

    void Awake() override;
    void OnDestroy() override;

  private:
    void BuildWindow();
};

}  // namespace zv
