#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Animator;
class Text;

/// The level select's level panel: the chosen level's name and best time, and its Facebook
/// prompt.
class Portrait : public Behaviour {
  public:
    /// The panel's own animator (trigger "close").
    Ref<Animator> anim;
    Ref<Text> timeText, levelText;
    int levelCount = 0;
    /// Carries the menu's MainMenu.
    Ref<GameObject> mainMenu;
    Ref<GameObject> facebookButton, facebookText;

    void CloseTrigger();
    void PortraitOff();
    void ActivateFacebookButton();
    void FacebookTextOn();

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace zv
