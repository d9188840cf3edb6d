#include "game/level/hazards/SawContainer.h"

#include "engine/core/World.h"

namespace zv {

void SawContainer::Start() {
    const Vec3 p = transform().position();
    initialPositionX = p.x;
    newPosition = p;
    positionY = (scrollContainer ? scrollContainer->transform().position().y : 0.f) - p.y;
}

void SawContainer::Update() {
    Transform& t = transform();
    const float dt = gameObject()->world().deltaTime();
    const float boardY = scrollContainer ? scrollContainer->transform().position().y : 0.f;
    newPosition.y = boardY - positionY;

    if (rotating)
        t.SetLocalAngle(t.localAngle() + rotationZ);
    else
        t.SetRotation(rotationQuaternion);

    if (horizontalMove) {
        if (movingRight) {
            if (bottomRightCorner && t.position().x < bottomRightCorner->transform().position().x) {
                newPosition.x += speed * dt;
                t.SetPosition(newPosition);
            } else {
                movingRight = false;
                movingLeft = true;
            }
        }
        if (movingLeft) {
            if (bottomLeftCorner && t.position().x > bottomLeftCorner->transform().position().x) {
                newPosition.x -= speed * dt;
                t.SetPosition(newPosition);
            } else {
                movingRight = true;
                movingLeft = false;
            }
        }
    } else {
        newPosition.x = initialPositionX;
        t.SetPosition(newPosition);
    }
}

}  // namespace zv
