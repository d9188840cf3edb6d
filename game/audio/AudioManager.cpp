/*
 * Plays the game's named sounds and its background music through one audio source per sound. On
 * waking, the manager publishes itself as the shared instance, hooks its Play and Stop into
 * GameSounds, builds the sources from the `sounds` list and reads the stored music and sound
 * switches. The list must therefore be filled before Awake, for instance from DefaultSounds. Later
 * requests arrive by name, are looked up in the list and go to that sound's source.
 */
#include "game/audio/AudioManager.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audio/SoundBank.h"
#include "game/base/GamePrefs.h"
#include "game/base/GameSounds.h"

namespace zv {

AudioManager* AudioManager::instance = nullptr;

namespace {

// A stored 1 means on, any other value off; a missing key is written as 1 and counts as on.
bool ReadSwitch(const std::string& key) {
    if (GamePrefs::HasKey(key)) return GamePrefs::GetInt(key) == 1;
    GamePrefs::SetInt(key, 1);
    return true;
}

}  // namespace

void AudioManager::Awake() {
    instance = this;
    // The callbacks look up the instance when called and do not capture `this`, so a call without
    // a live manager does nothing.
    GameSounds::Connect(
        [](const std::string& name) {
            if (AudioManager* audio = AudioManager::instance) audio->Play(name);
        },
        [](const std::string& name) {
            if (AudioManager* audio = AudioManager::instance) audio->Stop(name);
        });
    gameObject()->world().KeepAcrossScenes(gameObject());
    for (Sound& s : sounds) {
        // A source of its own lets each sound keep its own volume, pitch and loop setting.
        auto* source = gameObject()->AddComponent<AudioSource>();
        source->SetClip(s.clip);
        source->SetVolume(s.volum);
        // A pitch of -1.5 is played at 1.5. Zero leaves the new source's pitch untouched.
        if (s.pitch > 0) {
            source->SetPitch(s.pitch);
        } else if (s.pitch < 0) {
            // Voices only play forwards; the nearest we can do is the same speed forwards.
            Log::Print("AudioManager: sound '" + s.name + "' has pitch " + std::to_string(s.pitch) +
                       "; voices play forwards only, using " + std::to_string(-s.pitch));
            source->SetPitch(-s.pitch);
        } else {
            Log::Print("AudioManager: sound '" + s.name + "' has pitch " + std::to_string(s.pitch) +
                       ", which cannot play; using 1");
        }
        source->SetLoop(s.loop);
        s.source = source;
    }
    // Both switches must be read before the music starts, since PlayBackgroundMusic checks
    // musicOn.
    musicOn = ReadSwitch("music");
    soundOn = ReadSwitch("sound");
    PlayBackgroundMusic();
}

void AudioManager::OnDestroy() {
    // A manager that is no longer the current one must not disconnect its successor.
    if (instance == this) {
        instance = nullptr;
        GameSounds::Connect({}, {});
    }
}

Sound* AudioManager::Find(const std::string& name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    // insert reports whether the name is new, so a missing sound is logged once and not at each
    // request.
    if (reportedMissing_.insert(name).second)
        Log::Print("AudioManager: no sound named '" + name + "'");
    return nullptr;
}

void AudioManager::Play(const std::string& name) {
    if (!soundOn) return;
    if (Sound* s = Find(name); s && s->source) s->source->Play();
}

// Ignores soundOn, so a sound that is already playing can still be stopped after the switch is
// turned off.
void AudioManager::Stop(const std::string& name) {
    if (Sound* s = Find(name); s && s->source) s->source->Stop();
}

// Goes round Play because music obeys musicOn and not soundOn.
void AudioManager::PlayBackgroundMusic() {
    if (!musicOn) return;
    if (Sound* s = Find("background"); s && s->source) s->source->Play();
}

std::vector<Sound> AudioManager::DefaultSounds() {
    // Volumes balance the clips by ear-weighted level: the music sits well under the effects,
    // the frequent knocks and bounces stay modest, the rewards stand out.
    struct Row {
        const char* name;
        float volume;
    };
    const Row rows[] = {
        {"background", 0.4f}, {"button", 0.7f},     {"fire", 0.45f},  {"explosion", 0.75f},
        {"boing", 0.6f},      {"bumperHit", 0.55f}, {"lid", 0.6f},    {"bigWin", 0.8f},
        {"gear", 0.6f},       {"star1", 0.85f},     {"star2", 0.85f}, {"star3", 0.85f},
        {"giftSpin", 0.55f},  {"ballRoll", 0.7f},
    };
    std::vector<Sound> out;
    // The row's name serves as the lookup key and also selects the clip and the loop flag in
    // SoundBank. The source is left for Awake to fill in.
    for (const Row& r : rows) {
        Sound s;
        s.name = r.name;
        s.clip = SoundBank::Get(r.name);
        s.volum = r.volume;
        s.pitch = 1.f;
        s.loop = SoundBank::Loops(r.name);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace zv
