#pragma once
#include <cairo.h>

namespace zv {

/// Adds a rectangle with rounded corners of radius `r` (clamped to what the rectangle can take)
/// to the current path as a closed sub-path, for sprites drawn with cairo.
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace zv
