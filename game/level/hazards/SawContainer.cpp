/*
 * Keeps a group of saws in step with the scrolling board while it turns, holds an angle or slides.
 * Start records the offset from the board, and Update rebuilds the position from it, so the board
 * must be at its starting place when Start runs.
 */
#include "game/level/hazards/SawContainer.h"

#include "engine/core/World.h"
#include "game/level/play/CornerSlide.h"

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
    // With the board at 10 and the group at 4 the offset is 6; when the board scrolls to 7, the
    // group goes to 1.
    newPosition.y = boardY - positionY;

    if (rotating)
        t.SetLocalAngle(t.localAngle() + rotationZ);
    else
        t.SetRotation(rotationQuaternion);

    if (horizontalMove) {
        if (std::optional<float> step =
                CornerSlideStep(t.position().x, bottomLeftCorner, bottomRightCorner, speed * dt,
                                movingRight, movingLeft)) {
            newPosition.x += *step;
            t.SetPosition(newPosition);
        }
    } else {
        // A group whose sliding is switched off returns to its starting x.
        newPosition.x = initialPositionX;
        t.SetPosition(newPosition);
    }
}

}  // namespace zv
