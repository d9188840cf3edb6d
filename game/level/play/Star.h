#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Animator;
class Sprite;

/// The operations the result panel's star animations call as events: gold stars, their
/// sounds, and the panel's buttons at the end of the chain. Each is also registered by name.
class Star : public Behaviour {
  public:
    Ref<GameObject> winStars;
    Ref<GameObject> menuButton, replayButton, nextButton;
    std::shared_ptr<Sprite> goldStar;
    Ref<Animator> star2Anim, star3Anim;

    void GoldStar();
    void StarTwo();
    void StarThree();
    void ButtonsActive();
    void Star1Sound();
    void Star2Sound();
    void Star3Sound();

    void Awake() override;

  private:
    void ShowButtons();
};

}  // namespace zv
