#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// Rates a won attempt by the bumpers used and keeps the best rating; its `levelCount` is the
/// one source of the level number inside a level scene.
class WinStars : public Behaviour {
  public:
    int levelCount = 0;
    /// The most bumpers that still earn three stars.
    int bumpersForTreeStar = 0;
    /// Carries Gameplay.
    Ref<GameObject> gameplay;
    int bumperCount = 0;
    /// The rating to keep, 0 to 3.
    int stars = 0;
    /// This attempt's rating, read by Star.
    bool oneStar = false, twoStar = false, threeStar = false;

    /// Hands the progress to the online manager (the next-level and menu routines call it).
    void UpdateAwsPlayerInfo();

    void Start() override;
    void Update() override;
};

}  // namespace zv
