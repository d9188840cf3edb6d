#pragma once
#include "engine/core/Component.h"

namespace zv {

/// Keeps a screen's top bar (or a control just under it) clear of the advert banner: while a
/// banner shows, the object moves down by the banner's height, slimmer if asked; without one,
/// it keeps its own place.
class BannerInset : public Behaviour {
  public:
    /// The bar's height under a banner (its contents scale with it); 0 keeps its own height.
    float slimHeight = 90.f;

    void OnEnable() override;
    void Update() override;

  private:
    void Apply(bool banner);

    float topY_ = 0, height_ = 0;
    int applied_ = -1;  // -1: not yet, 0: without a banner, 1: under one
};

}  // namespace zv
