#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// Lays out the lost-attempt panel's words by what it offers: above the watch-video button while
/// a hint video is offered, lower down in the panel's middle when it is not, so that the panel
/// has no large empty middle.
class LostPanel : public Behaviour {
  public:
    /// The panel's title and its line below it.
    Ref<GameObject> title, hint;
    /// The watch-video button; its being shown picks the layout.
    Ref<GameObject> watchVideo;
    /// How far the words move down (canvas units) when no video is offered.
    float shiftWithoutVideo = -260.f;

    void Update() override;

  private:
    int laidOut_ = -1;  // -1 not yet, 0 without a video, 1 with one
    float titleY_ = 0, hintY_ = 0;
};

}  // namespace zv
