#pragma once

namespace zv {

/// Draws and registers every sprite of the game (balls, board pieces, buttons, panels and
/// particles) under its "Sprites/..." path. Registering again does nothing. It also runs from a
/// static initialiser, so any program that links the game has the sprites from the start.
void RegisterGameArt();

}  // namespace zv
