#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/level/play/ScreenChange.h"

namespace zv {

/// The ball's reactions: hazards destroy it, bumpers and walls sound, the goal catches it; and
/// the screen change: a ball that falls out of the bottom of the view is frozen while the board
/// scrolls up to its lowest screen, and re-enters near that screen's top.
class Ball : public Behaviour {
  public:
    /// The object tagged "MainCamera", which carries Gameplay.
    Ref<GameObject> gameplay;
    Ref<GameObject> lockBall, boostButton, fastReplayButton, scrollContainer, gearContainer, fire;
    Vec3 scrollPosition, ballPosition;
    bool scrollScreen = false;
    /// The rotation given to the explosion effect: all four components 0.
    Quaternion explosionR{0, 0, 0, 0};
    /// The level's re-entry choice, copied from Gameplay when the ball is created.
    bool right = false, left = false;

    /// The bottom edge of the view.
    static constexpr float kViewBottom = ScreenChange::kViewBottom;
    /// How fast the board and the frozen ball rise during a screen change, units per second.
    static constexpr float kScreenChangeSpeed = 50.f;

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

  private:
    ScreenChange screenChange_;
};

}  // namespace zv
