#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Sprite;

/// One skin of the shop: its price and star gate, their labels, its button, and the grow, spin
/// and shrink of its picture when it is chosen.
class SelectBall : public Behaviour {
  public:
    /// The skin's picture: the object that grows and spins.
    Ref<GameObject> ball;
    /// Dims the rest of the shop while the skin is enlarged.
    Ref<GameObject> darkBackground;
    /// Carries the BallMenu.
    Ref<GameObject> ballMenu;
    /// Objects whose child label shows the star gate and the price.
    Ref<GameObject> starText, coinText;
    Ref<GameObject> shine;
    std::string spritePath;
    int cost = 0;
    int starsRequired = 0;

    bool scaleUp = false, scaleDown = false, rotating = false;
    Vec2 initialPosition{};
    int ballNumber = 0;

    void Start() override;
    void Update() override;

  private:
    Vec3 scale{1, 1, 1};
    Vec2 targetPosition{};
    float rotation = 0;
    int siblinIndex = 0;
    // The picture is drawn afresh at its enlarged size while it is enlarged, so it stays sharp.
    void UseBigPicture(bool on);
    std::shared_ptr<Sprite> listSprite_, bigSprite_;
};

}  // namespace zv
