/*
 * Drives the folding sound switches by keeping the flags, the stored preferences and the crosses
 * on the icons in step. Each toggle builds a short-lived Switches, which points at the registry's
 * flags or at its own copies of the stored values, then flips the flag and writes the preference.
 * Update redraws only the unfolding and the speaker's cross, so musicX and soundX change nowhere
 * but in the toggles and need their first state from whoever builds the buttons.
 */
#include "game/audio/SoundSettings.h"

#include "game/audio/AudioManager.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"

namespace zv {

namespace {

void Show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// The two switches live in the sound registry; with none in the running game (a level opened
// on its own) the stored values stand in for them.
struct Switches {
    // These may point at this object's own fields below, so a copied Switches would still refer to
    // the original.
    bool* music = nullptr;
    bool* sound = nullptr;
    bool storedMusic = GamePrefs::GetInt(Constants::MUSIC, 1) == 1;
    bool storedSound = GamePrefs::GetInt(Constants::SOUND, 1) == 1;
    Switches() {
        if (AudioManager* audio = AudioManager::instance) {
            music = &audio->musicOn;
            sound = &audio->soundOn;
        }
        if (!music) music = &storedMusic;
        if (!sound) sound = &storedSound;
    }
    void StopMusic() {
        if (AudioManager* audio = AudioManager::instance) audio->Stop("background");
    }
    void StartMusic() {
        if (AudioManager* audio = AudioManager::instance) audio->PlayBackgroundMusic();
    }
};

}  // namespace

void SoundSettings::Update() {
    Show(soundButton, pressed);
    Show(musicButton, pressed);
    Switches s;
    // With music off and effects on this stays hidden; both must be off.
    Show(X, !*s.music && !*s.sound);
}

void SoundSettings::ToggleSoundButtons() {
    pressed = !pressed;
}

void SoundSettings::ToggleMusic() {
    Switches s;
    if (*s.music) {
        s.StopMusic();
        *s.music = false;
        Show(musicX, true);
        GamePrefs::SetInt(Constants::MUSIC, 0);
    } else {
        *s.music = true;
        s.StartMusic();
        Show(musicX, false);
        GamePrefs::SetInt(Constants::MUSIC, 1);
    }
}

void SoundSettings::ToggleSound() {
    Switches s;
    if (*s.sound) {
        *s.sound = false;
        Show(soundX, true);
        GamePrefs::SetInt(Constants::SOUND, 0);
    } else {
        *s.sound = true;
        Show(soundX, false);
        GamePrefs::SetInt(Constants::SOUND, 1);
    }
}

}  // namespace zv
