#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class Sprite;
class Text;

/// The daily reward table of the menu: ten days claimed one at a time, each claim starting the
/// four-hour countdown of RewardTimer. A claimed day sends its rewards flying to the totals
/// (CoinMove, BowlingMove, BombMove, GlassMove), which add them when they land. After day ten
/// the table starts again at day one.
class DailyReward : public Behaviour {
  public:
    /// The table of the current menu scene.
    static Ref<DailyReward> instance;

    /// The four totals the table shows, loaded each time it is shown.
    int coins = 0;
    int bombBoost = 0;
    int bowlingBallBoost = 0;
    int glassBoost = 0;

    Ref<Text> coinText, bombText, bowlingText, glassText;
    /// The countdown text.
    Ref<Text> time;
    /// Where the flying counters land.
    Ref<GameObject> coinCounter, bowlingCounter, bombCounter, glassCounter;
    /// The pointing hand (RewardHand).
    Ref<GameObject> hand;
    /// The images of the flying counters.
    std::shared_ptr<Sprite> coinImage, bowlingImage, bombImage, glassImage;
    /// The ten day entries, day 1 first; each has its button among its children.
    std::vector<Ref<GameObject>> days;
    /// The ten claimed marks, in the same order.
    std::vector<Ref<GameObject>> okDays;
    /// World position of the day that can be claimed.
    Vec2 handPosition;

    /// The claims of the ten days, bound to their buttons. Each does nothing while the
    /// countdown runs.
    void Day1();
    void Day2();
    void Day3();
    void Day4();
    void Day5();
    void Day6();
    void Day7();
    void Day8();
    void Day9();
    void Day10();
    /// Hides the table.
    void CloseTable();

    /// The text of the countdown for whole hours, minutes and seconds left.
    static std::string CountdownText(int hour, int minutes, int sec);

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void Update() override;

  private:
    /// The claim of day `n` (1 to 10).
    void Claim(int n);
    /// Moves "dayCount" on: 1, 2, ... 10, then 1 again.
    void AddDay();
    /// Restarts the run's countdown.
    void ResetTimer();
    GameObject* Day(int n) const;
    /// A new image under the day's entry at its origin, showing `sprite`.
    GameObject* SpawnImage(GameObject* day, const std::shared_ptr<Sprite>& sprite, bool keepAspect);
    void SpawnCoin(int coins, GameObject* day);
    void SpawnBowling(GameObject* day);
    void SpawnBomb(GameObject* day);
    void SpawnGlass(GameObject* day);
};

}  // namespace zv
