#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

struct PointerEventData;

/// A bumper on the board: dragged by the finger while placing is allowed, squashed while the
/// ball strikes it.
class Bumper : public Behaviour {
  public:
    /// The bumper may be dragged. Cleared at Go and by the boosts, set again by a replay after a
    /// loss.
    bool moving = true;
    /// The grab offset: pointer position minus bumper position when the press began.
    float distanceX = 0, distanceY = 0;
    /// The last position given by a drag.
    float newPosX = 0, newPosY = 0;
    /// The level's scroll view (tag "scrollRect").
    Ref<GameObject> scrollrect;
    /// The board (tag "scrollContainer").
    Ref<GameObject> scrollContainer;
    /// The lowest a finger may drag it (world y of its lowest edge): the top of the controls'
    /// row, so that a bumper let go at the bottom is never under a button, out of reach.
    float dragFloorY = -1e9f;

    void Start() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    /// The finger pressed, or moved to, the world point `p`: what the pointer events do once
    /// they have the pointer on the world plane, and what a replay does with a recorded point
    /// (a world point lands the same whatever the window's size or the banner above the game).
    void PressAt(Vec2 p);
    void DragTo(Vec2 p);
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionExit2D(const Collision2D& collision) override;

  private:
    void SetScrolling(bool on);
};

}  // namespace zv
