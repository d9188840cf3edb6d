#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

/// The goal cup. It keeps its place on the scrolling board (it is not the board's child), may
/// slide between two corner markers, widens under the big-win boost, and records the attempt's
/// one win: the clock stops, the next level unlocks and the fireworks start.
class Win : public Behaviour {
  public:
    // -- scene --
    /// Carries WinStars (the level number).
    Ref<GameObject> winStars;
    /// Carries the level clock Timer.
    Ref<GameObject> timer;
    Ref<GameObject> glass;
    Ref<GameObject> leftLid, rightLid;
    Ref<GameObject> boostButton, fastReplay;
    Ref<GameObject> bottomLeftCorner, bottomRightCorner;
    Ref<GameObject> scrollContainer;
    /// The bowl's walls (a child carrying their edge collider). While the cup is widened its
    /// walls are too shallow to keep a ball in, so the whole bowl counts as the goal then.
    Ref<GameObject> walls;
    bool horizontalMoving = false;
    bool lidOn = false;
    /// Sliding speed, units per second.
    float speed = 0;
    /// Spikes that the big-win boost hides.
    std::vector<Ref<GameObject>> spykes;

    // -- state --
    /// A win has been recorded in this attempt.
    bool fireworcksActive = false;
    /// The big-win boost is active.
    bool big = false;
    int nextLevel = 0;
    bool movingRight = true, movingLeft = false;
    float positionY = 0;
    float distanceY = 0;
    float initialPositionX = 0;
    Vec3 newPositionWin, newPositionGlass;
    Vec3 changeWidthWin, changeWidthGlass;
    Vec3 scale{1, 1, 1};

    /// The big-win boost: widens the cup and draws it to the middle.
    void BigBoost();
    /// Back to width 1 and every boost-hidden spike shown (a replay).
    void RestePosition();
    /// Stops both lids where they are.
    void StopLid();

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

  private:
    /// The goal's edge: the bowl's floor, or the whole bowl while widened.
    void WholeBowlScores(bool on);
    void PlaceCup(Vec3 p);
    void PlaceGlass(Vec3 p);
    /// Places the cup and the glass at newPositionWin and newPositionGlass, at their height on
    /// the board.
    void PlaceOnBoard(float boardY);

    std::vector<Vec2> floor_;
};

}  // namespace zv
