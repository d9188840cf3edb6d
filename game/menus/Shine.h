#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The glow behind the chosen skin: follows whichever skin's sprite is stored as selected.
class Shine : public Behaviour {
  public:
    /// Carries the BallMenu.
    Ref<GameObject> ballMenu;
    void Start() override;
    void Update() override;

  private:
    Vec3 shineOffset{};
};

}  // namespace zv
