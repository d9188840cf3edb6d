#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace zv {

class AudioSource;

/// One named entry of the sound registry, filled in by the scene.
struct Sound {
    /// The key of AudioManager::Play and Stop (case-sensitive).
    std::string name;
    std::shared_ptr<const AudioClip> clip;
    /// Playback volume, 0 to 1.
    float volum = 1.f;
    /// Playback rate. The engine's voices only play forwards: a negative pitch plays
    /// forwards at its magnitude (logged), and 0 leaves the rate at 1 (logged).
    float pitch = 1.f;
    /// Whether playback repeats until stopped.
    bool loop = false;
    /// The voice the registry makes for this entry when it is created; not set by the scene.
    /// It lives on the registry's own object, so it lives exactly as long as the registry.
    AudioSource* source = nullptr;
};

}  // namespace zv
