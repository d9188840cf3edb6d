#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace zv {

/// A bomb's blast: it removes itself two seconds after it is created and reports nothing.
class BombExplosion : public Behaviour {
  public:
    static constexpr float kLifetime = 2.0f;
    void Start() override;

  private:
    Routine RemoveLater();
};

}  // namespace zv
