#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace zv {

/// A group of saws: keeps its place on the scrolling board, turns continuously or holds a fixed
/// angle, and may slide between two corner markers.
class SawContainer : public Behaviour {
  public:
    Ref<GameObject> scrollContainer;
    Ref<GameObject> bottomLeftCorner, bottomRightCorner;
    bool rotating = false;
    /// Degrees turned per frame while rotating.
    float rotationZ = 0;
    /// The angle held while not rotating.
    Quaternion rotationQuaternion = Quaternion::Identity();
    bool horizontalMove = false;
    /// Units per second.
    float speed = 0;
    float positionY = 0;
    float initialPositionX = 0;
    Vec3 newPosition;
    bool movingRight = true, movingLeft = false;

    void Start() override;
    void Update() override;
};

}  // namespace zv
