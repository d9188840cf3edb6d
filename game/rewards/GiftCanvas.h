#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// Holds the gift box offered on a three-star result panel. Made once in the loading scene, it
/// lives for the whole run; each level scene builds its gift box and hands it over in `gift`.
class GiftCanvas : public Behaviour {
  public:
    static Ref<GiftCanvas> instance;

    /// The gift box (it carries Gift) of the current level scene.
    Ref<GameObject> gift;

    /// Shows the gift box, which starts over at its first tap.
    void EnableGift();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zv
