#pragma once
#include "game/level/build/LevelFile.h"

namespace zv {

class World;

/// Builds the scene "Level<n>" from its level file: the board in its scroll view, walls,
/// hazards, the cup, the controls, the panels, and the classes of level play wired together.
class LevelScene {
  public:
    /// Builds the level into `world` (inside a scene load). Returns false, after one log line,
    /// when the level cannot be built; the caller then shows the menu.
    static bool Build(World& world, const LevelData& level);
    /// Registers "Level<n>" for every level that has a file.
    static void RegisterAll();
};

}  // namespace zv
