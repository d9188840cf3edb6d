/*
 * Builds the speaker button and its two switches, each with a cross as a child, and wires them to
 * one SoundSettings on the host. The component receives its objects first, then the crosses get
 * their starting state, and the clicks are connected last. From then on a click runs a toggle, and
 * SoundSettings::Update folds and unfolds the two switches.
 */
#include "game/audio/SoundSwitches.h"

#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSettings.h"
#include "game/base/ButtonScript.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/base/SceneKit.h"

namespace zv {

SoundSettings* AddSoundSwitches(GameObject* host, Transform* parent, Vec2 speakerAt, Vec2 musicAt,
                                Vec2 soundAt, float size) {
    // Returns the button and hands its cross back through `cross`. For a size of 100 the cross is
    // 50 across, shifted 30 right and 30 down from its anchor.
    auto button = [&](const char* name, Vec2 at, const char* sprite, GameObject** cross) {
        GameObject* b = kit::MakeButton(name, parent, at, {size, size}, sprite, nullptr);
        // Off shows as a small cross on the lower right corner: the icon stays in view, so that
        // with both off the player still tells music from effects.
        *cross = kit::Ui(std::string(name) + " X", &b->transform(), {size * 0.3f, -size * 0.3f},
                         {size * 0.5f, size * 0.5f});
        kit::AddImage(*cross, "Sprites/UI/cross");
        b->AddComponent<ButtonScript>();
        return b;
    };
    GameObject *speakerX, *musicX, *soundX;
    GameObject* speaker = button("Speaker", speakerAt, "Sprites/UI/speaker", &speakerX);
    GameObject* music = button("Music", musicAt, "Sprites/UI/music", &musicX);
    GameObject* sound = button("Sound", soundAt, "Sprites/UI/sound", &soundX);

    auto* settings = host->AddComponent<SoundSettings>();
    settings->soundButton = sound;
    settings->musicButton = music;
    settings->X = speakerX;
    settings->soundX = soundX;
    settings->musicX = musicX;
    AudioManager* am = AudioManager::instance;
    const bool musicOn = am ? am->musicOn : GamePrefs::GetInt(Constants::MUSIC, 1) == 1;
    const bool soundOn = am ? am->soundOn : GamePrefs::GetInt(Constants::SOUND, 1) == 1;
    // SoundSettings changes these two only on a click, so without this a switch stored as off
    // would show no cross.
    musicX->SetActive(!musicOn);
    soundX->SetActive(!soundOn);
    speakerX->SetActive(!musicOn && !soundOn);

    speaker->GetComponent<Button>()->AddListener(
        kit::Call(settings, &SoundSettings::ToggleSoundButtons));
    music->GetComponent<Button>()->AddListener(kit::Call(settings, &SoundSettings::ToggleMusic));
    sound->GetComponent<Button>()->AddListener(kit::Call(settings, &SoundSettings::ToggleSound));
    // Folded until the speaker is pressed.
    music->SetActive(false);
    // Matches the component's initial `pressed == false`, which its Update would otherwise apply
    // only on its first run.
    sound->SetActive(false);
    return settings;
}

}  // namespace zv
