#pragma once
#include <string>

#include "game/level/build/LevelFile.h"

namespace zv {

class World;

/// Builds the scene "Level<n>" from its level file: the board in its scroll view, walls,
/// hazards, the cup, the controls, the panels, and the classes of level play wired together.
class LevelScene {
  public:
    /// World units to canvas units.
    static constexpr float kUnit = 96.f;
    /// Builds the level into `world` (inside a scene load). Returns false, after one log line,
    /// when the level cannot be built; the caller then shows the menu.
    static bool Build(World& world, const LevelData& level);
    /// Registers the scene `scene` as built from the level file at `path`, read at each load;
    /// a refused file shows the menu instead.
    static void Register(const std::string& scene, const std::string& path);
    /// Registers "Level<n>" for every level that has a file.
    static void RegisterAll();
};

}  // namespace zv
