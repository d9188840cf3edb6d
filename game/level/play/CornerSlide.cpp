/*
 * Picks the step from the heading flags and flips them at a corner.
 */
#include "game/level/play/CornerSlide.h"

namespace zv {

std::optional<float> CornerSlideStep(float x, const Ref<GameObject>& leftCorner,
                                     const Ref<GameObject>& rightCorner, float distance,
                                     bool& movingRight, bool& movingLeft) {
    if (movingRight) {
        if (rightCorner && x < rightCorner->transform().position().x) return distance;
        movingRight = false;
        movingLeft = true;
    }
    // Not an else: at x 5 with the right corner at 5, the turn above falls through to a step left.
    if (movingLeft) {
        if (leftCorner && x > leftCorner->transform().position().x) return -distance;
        movingRight = true;
        movingLeft = false;
    }
    return std::nullopt;
}

}  // namespace zv
