#pragma once
#include "engine/core/Math.h"

namespace zv {

/// A vertex in the local space of the object being drawn; uv in [0, 1] of the sprite, (0, 0) at
/// its lower-left corner, (1, 1) at its upper-right (values outside are clamped: a repeating
/// texture is drawn as several pieces).
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

}  // namespace zv
