#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class Button;
class Sprite;
class Text;

/// The boost drawer's contents: the owned counts of the three boosts ("glassBoostCount",
/// "bowlingBallBoostCount", "bombBostCount"), their labels, and the boosts themselves. Each
/// boost is spent from the store the moment it is used and can be used once per attempt; its
/// button is pressable again after a replay.
class Boost : public Behaviour {
  public:
    // -- scene --
    Ref<GameObject> openButton, boostRect, halfLeft, gameplay, goButton, bumperButton, win,
        scrollContainer, top;
    /// The total on the open button and the count of each kind.
    Ref<Text> boostText, glassText, bowlingBallText, bombText;
    Ref<Button> bigWinButton, bowlingBallButton, bombButton;

    // -- state --
    int glassCount = 0, bowlingBallCount = 0, bombCount = 0;
    int totalBoost = 0;
    Vec3 bombaScale{0.5f, 0.5f, 0.5f};
    /// A bomb's collider centre from the bomb's centre (the fuse sits top-right).
    Vec2 colliderOffsetPosition{7, -7};
    std::shared_ptr<Sprite> bombSprite, bowlingBallSprte;
    /// The board is scrolling to its top before a bowling ball is dropped.
    bool calculatingScrollPosition = false;
    Vec3 scrollPosition;

    static constexpr int kBombCount = 20;
    /// Canvas units.
    static constexpr float kBowlingBallRadius = 50.f, kBombRadius = 42.f;
    static constexpr float kBowlingBallMass = 2.f;
    static constexpr int kBowlingBallDrawIndex = 2, kBombDrawIndex = 3;

    /// The open button: shows the drawer.
    void OpenBoostRect();
    /// Widens the cup and draws it to the middle.
    void BigWin();
    /// Replaces the ball in play by the bowling ball, or scrolls the board to its top first
    /// and drops it there.
    void CalculateBowlingBallPosition();
    /// Twenty bombs from the ball's place (or the bowling ball's, or the top marker's).
    void SpawnBombs();
    /// The bowling ball at a world position on the board.
    void SpawnBowlingBall(Vec3 position);

    void Start() override;
    void Update() override;

  private:
    /// Slides the drawer back in once a boost is used.
    void CloseDrawer();
    void FreezeBumpers();
    void ArmSpikes();
    /// Removes the start mark; counts it off only if there was one.
    void RemoveStartMark();
    Transform* Board() const;
};

}  // namespace zv
