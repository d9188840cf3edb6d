#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace zv {

/// The loading scene's behaviour: waits 1.5 s while the title shows, then opens the menu.
class Loader : public Behaviour {
  public:
    /// The scene to open after the loading scene: "Start", or what the command line asked for.
    static std::string firstScene;
    static constexpr float kWait = 1.5f;
    /// The backdrop of the loading scene, the largest picture of the first one the game shows.
    static constexpr const char* kBackdrop = "Sprites/Start/wall_1";
    void Start() override;

  private:
    Routine OpenMenu();
};

}  // namespace zv
