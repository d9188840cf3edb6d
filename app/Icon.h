#pragma once
#include <string>

namespace zv {

/// Draws the game's icon, `size` x `size` pixels, with the game's own sprites (the ball falling
/// past a saw towards the cup, on the night-blue board) and writes it as a PNG. Returns false,
/// with one line on standard error, when the picture cannot be written.
bool WriteIcon(const std::string& file, int size);

}  // namespace zv
