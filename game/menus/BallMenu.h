#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class Animator;
class Text;

/// The ball shop's controller: the coin and star totals, offering and buying skins, choosing the
/// enlarged one, and the way back to the menu.
class BallMenu : public Behaviour {
  public:
    /// Confirm and cancel of the enlarged ball.
    Ref<GameObject> okButton, xButton;
    /// The buy offer; a label among its children shows the price.
    Ref<GameObject> unlockButton;
    /// The glow on the chosen skin (carries Shine).
    Ref<GameObject> shine;
    Ref<Text> coinTotal, starTotal;
    /// The skins in list order, each carrying a SelectBall.
    std::vector<Ref<GameObject>> balls;
    Ref<Animator> loadingAnim;

    /// Shows the confirm and cancel buttons.
    bool buttonsActive = false;
    /// The player's total stars and coins.
    int stars = 0;
    int coins = 0;

    /// A skin's button: offers it for sale, or enlarges it when owned.
    void BigBall(int bn);
    /// Buys the skin last offered.
    void UnlockBall();
    /// Chooses the enlarged skin.
    void ChooseBall();
    /// Shrinks the enlarged skin back without choosing it.
    void SmallBall();
    void LoadMainMenu();
    /// The stars stored for levels 1 to 99.
    static int CalculateToatalStars();

    int offeredCost() const { return cost; }
    int lastBall() const { return ballNumber; }

    void Start() override;
    void Update() override;

  private:
    Routine LoadingMainMenu();
    void SetAllPressable();
    int ballNumber = 0;
    int cost = 0;
    std::string unlockedBalls;
};

}  // namespace zv
