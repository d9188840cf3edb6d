#pragma once
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// One frame of a slide back and forth between two corner markers, shared by the sliding cup
/// and the sliding saw groups. `x` is where the object stands, `distance` how far it goes in a
/// frame; `movingRight` and `movingLeft` are its heading (one of them true), kept by the caller.
///
/// Heading right, it steps right while it stands short of the right corner; once at or past
/// it, it turns and steps left in the same frame. Heading left, it steps left while it stands
/// past the left corner; once there, it turns and takes its first step right in the next
/// frame. A missing corner counts as reached. Returns the step along x (negative to the left),
/// or nothing in a frame in which the object must stay where it is.
std::optional<float> CornerSlideStep(float x, const Ref<GameObject>& leftCorner,
                                     const Ref<GameObject>& rightCorner, float distance,
                                     bool& movingRight, bool& movingLeft);

}  // namespace zv
