#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace zv {

class Sprite;

/// Put on an Image: it always shows the chosen ball skin, or the star ball when none is chosen.
class ChangeBallSprite : public Behaviour {
  public:
    void Start() override;
    void Update() override;

  private:
    std::shared_ptr<Sprite> defaultBallSprite;
    std::shared_ptr<Sprite> selectedBallSprite;
};

}  // namespace zv
