#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceId.h"

namespace zv {

/// Mixes the game's voices. With a device, SDL's audio thread pulls the mix and advances the
/// voices; headless (no device, or one that would not open), the game advances them with
/// Advance() so that playing, ending and looping behave the same without sound.
///
/// A voice is one playing slot: a clip, volume, pitch, loop and mute. Calls on an id that names
/// no voice (never created, or destroyed) do nothing and getters return the stopped defaults, so
/// a holder that outlives its voice stays safe.
///
/// A clip made later (AudioClip::Later) can be given to a voice before its samples exist. With
/// a device, the mixer's maker thread makes it (a clip asked to play first, the others in the
/// order they were set), and a voice asked to play it waits at its start, silent, until the
/// samples arrive; it then starts from its first sample, fading in over a few milliseconds.
/// Headless, Advance keeps time on the clip's known length without making it, since nothing is
/// heard; Render waits as the device does.
///
/// Every call is meant for the game's thread; the voice state is shared with the audio thread
/// under a mutex.
class Mixer {
  public:
    /// Output format: interleaved stereo floats at this rate.
    static constexpr int kSampleRate = AudioClip::kDefaultSampleRate;
    static constexpr int kChannels = 2;

    /// Opens the default audio device when `withDevice` is true; if it cannot be opened, logs
    /// one line and runs headless. Takes the Current() slot.
    explicit Mixer(bool withDevice);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// The engine's mixer, or null when none exists.
    static Mixer* Current();

    /// True when an audio device plays the mix.
    bool HasDevice() const { return device_ != 0; }

    /// Headless: moves every playing voice on by `seconds` of clip time × pitch, ending
    /// non-looping voices at their end and wrapping looping ones. With a device the audio
    /// thread does that, and this does nothing.
    void Advance(double seconds);

    /// Mixes `frames` frames (interleaved stereo, 2 × frames floats) and advances the voices by
    /// them, exactly as the device would. For headless mixers: tests and offline level checks.
    std::vector<float> Render(size_t frames);

    /// Scales the whole mix; clamped to [0, 1].
    void SetMasterVolume(float volume);
    float MasterVolume() const;

    /// Makes a stopped voice with no clip, volume 1, pitch 1.
    VoiceId CreateVoice();
    /// Stops and frees the voice, also while it plays; the id names no voice afterwards.
    void DestroyVoice(VoiceId id);
    /// True while `id` names a live voice.
    bool IsValid(VoiceId id) const;

    /// Changing the clip stops and rewinds the voice; setting the clip it already has does
    /// nothing. A null clip is allowed: the voice then plays nothing.
    void SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> Clip(VoiceId id) const;
    /// Clamped to [0, 1].
    void SetVolume(VoiceId id, float volume);
    float Volume(VoiceId id) const;
    /// Playback rate: 2 plays an octave up in half the time. Must be positive and finite;
    /// anything else logs one line and keeps the current pitch.
    void SetPitch(VoiceId id, float pitch);
    float Pitch(VoiceId id) const;
    void SetLoop(VoiceId id, bool loop);
    bool Loop(VoiceId id) const;
    /// A muted voice keeps playing (its time runs on) but is not heard.
    void SetMute(VoiceId id, bool mute);
    bool Mute(VoiceId id) const;

    /// Starts the clip from its beginning, also when it is already playing. With no clip, or
    /// an empty one, the voice stays stopped.
    void Play(VoiceId id);
    /// Stops and rewinds to the start.
    void Stop(VoiceId id);
    bool IsPlaying(VoiceId id) const;
    /// Seconds into the clip (clip time, not scaled by pitch); 0 when stopped.
    float Time(VoiceId id) const;

  private:
    struct Voice {
        uint32_t generation = 1;
        bool alive = false;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;
        bool mute = false;
        bool playing = false;
        double position = 0;  ///< in clip samples; fractional between samples
        // What was sounding when the voice was stopped or restarted: it fades out over a few
        // milliseconds instead of stopping dead, which would click.
        std::shared_ptr<const AudioClip> tailClip;
        double tailPosition = 0, tailStep = 0;
        float tailGain = 0;
        int tailLeft = 0;
        bool tailLoop = false;
        int fadeInLeft = 0;  ///< frames of the fade-in after waiting for the clip's samples
    };
    static constexpr int kTailFrames = 256;  ///< about 6 ms
    /// Starts the fade-out of what `v` plays now. Caller holds mutex_.
    static void CutShort(Voice& v);

    static void AudioCallback(void* self, uint8_t* stream, int bytes);
    /// Moves a playing voice on by `samples` clip samples, ending or wrapping it at the end.
    static void MoveOn(Voice& v, double samples);
    /// Mixes into `out` (interleaved stereo) and advances the voices. Caller holds mutex_.
    /// Runs on the audio thread, so it must not allocate.
    void MixLocked(float* out, size_t frames);
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    /// Has the maker thread make `clip` if it is not made yet: `urgent` ones (asked to play)
    /// before the others. Starts the thread on first use.
    void RequestMake(const std::shared_ptr<const AudioClip>& clip, bool urgent);
    void MakeClips(std::stop_token stop);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<uint32_t> freeSlots_;
    float masterVolume_ = 1.f;
    uint32_t device_ = 0;

    // The clips still to be made, and the thread that makes them (declared last: it stops
    // before anything it reads goes).
    std::mutex makeMutex_;
    std::condition_variable_any makeWake_;
    std::deque<std::weak_ptr<const AudioClip>> toMake_;
    std::jthread maker_;
};

}  // namespace zv
