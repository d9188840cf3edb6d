#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The shop's background: pressing it withdraws the buy offer.
class Background : public Behaviour {
  public:
    Ref<GameObject> unlockbutton;
    void OnPointerDown(const PointerEventData& e) override;
};

}  // namespace zv
