#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// A spike strip: harmless until the drop (its edge collider starts off), and masked (hidden
/// and harmless) while the goal cup stands right below it.
class Spyke : public Behaviour {
  public:
    /// The goal cup, whose edge collider gives its size.
    Ref<GameObject> win;
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    /// Half sizes of the world bounding boxes of the spike's and the cup's edge colliders.
    float spykeHalfWidth = 0, spykeHalfHeight = 0, winHalfWidth = 0, winHalfHeight = 0;

    /// Whether the cup is right below the spike now.
    bool Masked() const;

    void Start() override;
    void Update() override;
};

}  // namespace zv
