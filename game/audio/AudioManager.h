#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/audio/Sound.h"

namespace zv {

/// The sound registry: every named sound effect and the background music, one voice each,
/// behind the player's two switches (music, sound effects), which are kept in the preferences
/// under "music" and "sound" (1 on, anything else off). Created once in the loading scene, it
/// survives every scene change; callers reach it through `instance`.
class AudioManager : public Behaviour {
  public:
    /// The registered sounds; set by the scene before Awake. Names are unique (the first entry
    /// of a name wins).
    std::vector<Sound> sounds;
    /// The one registry, or null when none exists.
    static AudioManager* instance;
    /// The music switch; the sound settings read and write it.
    bool musicOn = true;
    /// The sound effects switch; the sound settings read and write it.
    bool soundOn = true;

    /// Publishes itself in `instance`, keeps its object across scene loads (it must be a root),
    /// makes one voice per entry, reads the two switches (a missing key is written as 1 and
    /// counts as on) and starts the music.
    void Awake() override;
    void OnDestroy() override;

    /// Plays the entry `name` from its start (restarting it if it plays) when sound effects are
    /// on; otherwise does nothing.
    void Play(const std::string& name);
    /// Stops the entry `name`, whatever the switches say.
    void Stop(const std::string& name);
    /// Plays "background" from its start when the music is on; otherwise does nothing.
    void PlayBackgroundMusic();

    /// The full table of the registry's names with the game's synthesised clips, volumes,
    /// pitch 1, and the loop flag on "background", "fire" and "giftSpin": what the loading
    /// scene puts in `sounds`.
    static std::vector<Sound> DefaultSounds();

  private:
    /// The first entry named `name`, or null (logged once per name).
    Sound* Find(const std::string& name);
    std::set<std::string> reportedMissing_;
};

}  // namespace zv
