#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The ball marker of the level list: sits under the highest level that can be played.
class MainMenuBall : public Behaviour {
  public:
    /// The level buttons in list order (index 0 is level 1); at least 99 entries.
    std::vector<Ref<GameObject>> levels;
    /// World units between a button and the marker below it.
    float positionYmodifier = 1.5f;

    void Start() override;

  private:
    Vec3 position{};
};

}  // namespace zv
