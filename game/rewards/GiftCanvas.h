#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

/// Holds the gift box offered on a three-star result panel.
class GiftCanvas : public Behaviour {
  public:
    static Ref<GiftCanvas> instance;

    /// Offers the gift on the result panel.
    void EnableGift();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zv
