#pragma once
#include "game/level/build/LevelFile.h"

namespace zv {

class Button;
class GameObject;
class Transform;

/// The builders of a level's timed mechanisms (gear gates, electric barriers) and of its boost
/// drawer, called from the level scene's builder. Sizes are canvas units under the board.
class LevelMechanisms {
  public:
    /// Gear gates and electric barriers of `d` under `hazards` (a child of the board).
    static void BuildHazards(Transform* hazards, const LevelData& d);

    /// What the boost drawer needs from the rest of the level scene.
    struct DrawerParts {
        Transform* hud = nullptr;
        GameObject* openButton = nullptr;  ///< the HUD's boost button (tag "boostButton")
        GameObject* goButton = nullptr;
        GameObject* bumperButton = nullptr;
        GameObject* gameplay = nullptr;  ///< the camera, carrying Gameplay
        GameObject* win = nullptr;       ///< the cup, carrying Win
        GameObject* board = nullptr;
        GameObject* top = nullptr;
    };
    struct DrawerButtons {
        Button* bigWin = nullptr;
        Button* bowlingBall = nullptr;
        Button* bomb = nullptr;
    };
    /// The drawer (hidden until the open button is pressed), its three boost buttons with
    /// their counts, the total on the open button, and the boosts' controller.
    static DrawerButtons BuildBoostDrawer(const DrawerParts& parts);
};

}  // namespace zv
