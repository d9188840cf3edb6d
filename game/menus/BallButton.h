#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace zv {

class Sprite;

/// Put on an Image: shows a skin picture drawn at random when asked (an animation event).
class BallButton : public Behaviour {
  public:
    std::vector<std::shared_ptr<Sprite>> ballImages;
    void ChangeBallImage();
    void Awake() override;
};

}  // namespace zv
