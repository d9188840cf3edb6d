#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// Carries the level's bumper allowance and hands it to the level controller at creation, so
/// that the stock is in place before anyone takes from it.
class Common : public Behaviour {
  public:
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    /// How many bumpers the player may place in this level.
    int bumperCount = 0;

    void Awake() override;
};

}  // namespace zv
