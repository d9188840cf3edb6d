#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/level/play/ScreenChange.h"

namespace zv {

/// The bowling-ball boost: a heavy ball that saws, barriers and upper spikes cannot break. It
/// takes the board down a screen when it falls out of the view, and only the spikes at the
/// bottom of the lowest screen end the attempt.
class BowlingBall : public Behaviour {
  public:
    /// The board (tag "scrollContainer").
    Ref<GameObject> scrollContainer;
    /// A screen change is under way.
    bool scrollScreen = false;

    /// The view's lower edge and the board's height at its lowest screen.
    static constexpr float kViewBottom = ScreenChange::kViewBottom;
    /// Below this height a spike contact is a spike of the lowest screen's floor.
    static constexpr float kFloorSpikes = -8.f;
    static constexpr float kScreenChangeSpeed = 20.f;

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

  private:
    ScreenChange screenChange_;
};

}  // namespace zv
