#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

/// The speaker button: unfolds the music and sound-effect switches, flips them in the sound
/// registry and stores them.
class SoundSettings : public Behaviour {
  public:
    Ref<GameObject> soundButton, musicButton;
    /// Shown over the speaker while both music and effects are off.
    Ref<GameObject> X;
    Ref<GameObject> soundX, musicX;

    void ToggleSoundButtons();
    void ToggleMusic();
    void ToggleSound();

    void Update() override;

  private:
    bool pressed = false;
};

}  // namespace zv
