#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class Animator;

/// A level's pause menu: pause, continue, back to the menu.
class PauseScript : public Behaviour {
  public:
    Ref<GameObject> darckBackground, menuButton, continueButton;
    /// The scene-leaving transition; trigger "end".
    Ref<Animator> anim;

    void PauseGame();
    void Continue();
    void MainMenu();

  private:
    Routine LeaveForMenu();
};

}  // namespace zv
