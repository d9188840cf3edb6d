#pragma once
#include "engine/core/Component.h"

namespace zv {

/// A hint in the menu that hides itself when pressed.
class FacebookText : public Behaviour {
  public:
    void OnPointerDown(const PointerEventData& e) override;
};

}  // namespace zv
