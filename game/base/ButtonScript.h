#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

class Button;

/// Put on any button: each press plays the click sound "button".
class ButtonScript : public Behaviour {
  public:
    void Start() override;

  private:
    Ref<Button> button;
};

}  // namespace zv
