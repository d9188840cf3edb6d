#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

/// The ball's death: one second after it is created it reports the lost attempt to the level
/// controller and removes itself.
class Explosion : public Behaviour {
  public:
    /// The object tagged "MainCamera" (carries Gameplay).
    Ref<GameObject> gameplay;

    void Awake() override;
    void Start() override;

  private:
    Routine ReportLoss();
};

}  // namespace zv
