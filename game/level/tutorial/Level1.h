#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

class Sprite;

/// The first level's tutorial: a hand places one bumper, carries it to its place, moves to the
/// Go button and presses it. The bumper, boost and fast-replay buttons stay hidden on level 1.
class Level1 : public Behaviour {
  public:
    Ref<GameObject> hand;
    /// The open hand and the pressing hand.
    std::shared_ptr<Sprite> hand1, hand2;
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    Ref<GameObject> goButton;
    /// Carries WinStars.
    Ref<GameObject> winStar;
    int threeStarBumper = 1;
    float moveSpeed = 5;
    Vec3 targetPosition{3.3f, 2.4f, 0};
    Vec3 bumperPosition{0, 0, 0};
    Vec3 goButtonPosition;
    Ref<GameObject> bumper;
    float positionX = 0, positionY = 0;
    bool move1 = true, move2 = false, move3 = false, move4 = false;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ShowHand(const std::shared_ptr<Sprite>& sprite);
};

}  // namespace zv
