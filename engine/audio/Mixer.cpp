#include "engine/audio/Mixer.h"

#include <SDL.h>
#include <dlfcn.h>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace zv {

namespace {

Mixer* gCurrent = nullptr;

// Below the knee the mix passes unchanged; above it a tanh curve bends the level smoothly
// towards 1, with the same slope as the straight part where they meet, so loud moments
// compress instead of squaring off into a buzz.
constexpr float kKnee = 0.8f;

float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1.f - kKnee) * std::tanh((a - kKnee) / (1.f - kKnee));
    return std::copysign(bent, x);
}

// A volume from the game: clamped to [0, 1]; NaN is refused with a log line.
bool UnitVolume(float in, float& out, const char* what) {
    if (std::isnan(in)) {
        Log::Print(std::string("Audio: ") + what + " is not a number, keeping " +
                   std::to_string(out));
        return false;
    }
    out = std::clamp(in, 0.f, 1.f);
    return true;
}

// ALSA reports every device it fails to open on standard error, several lines before SDL gives
// up on it; the mixer's own line says it once. ALSA is loaded here as SDL loads it (the same
// library, kept loaded), so that its messages go nowhere before SDL first opens it.
void SilentAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&SilentAlsaMessage);
}

}  // namespace

Mixer::Mixer(bool withDevice) {
    gCurrent = this;
    if (!withDevice) return;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Print(std::string("Audio: cannot start audio (") + SDL_GetError() +
                   "), running without sound");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &Mixer::AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the mix is always
    // 44100 Hz float stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Print(std::string("Audio: cannot open an audio device (") + SDL_GetError() +
                   "), running without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

Mixer::~Mixer() {
    // A clip in the making is given up (it stays unmade, for another mixer to make).
    maker_.request_stop();
    if (maker_.joinable()) maker_.join();
    if (device_ != 0) {
        // Closing waits for a callback in flight, so nothing touches the voices after this.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    if (gCurrent == this) gCurrent = nullptr;
}

Mixer* Mixer::Current() {
    return gCurrent;
}

void Mixer::AudioCallback(void* self, uint8_t* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(self);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * kChannels);
    std::lock_guard lock(mixer->mutex_);
    mixer->MixLocked(reinterpret_cast<float*>(stream), frames);
}

void Mixer::MoveOn(Voice& v, double samples) {
    const double n = static_cast<double>(v.clip->frames());
    v.position += samples;
    if (v.position < n) return;
    if (v.loop) {
        v.position = std::fmod(v.position, n);
    } else {
        v.playing = false;
        v.position = 0;
    }
}

void Mixer::CutShort(Voice& v) {
    // A voice still waiting for its clip's samples has sounded nothing yet.
    if (!v.alive || !v.playing || !v.clip || !v.clip->ready() || v.mute || v.volume == 0.f) return;
    v.tailClip = v.clip;
    v.tailPosition = v.position;
    v.tailStep = static_cast<double>(v.pitch) * v.clip->sampleRate / kSampleRate;
    v.tailGain = v.volume;
    v.tailLoop = v.loop;
    v.tailLeft = kTailFrames;
}

void Mixer::MixLocked(float* out, size_t frames) {
    std::fill_n(out, frames * kChannels, 0.f);
    for (Voice& v : voices_) {
        if (v.alive && v.tailLeft > 0 && v.tailClip) {
            const float* s = v.tailClip->samples().data();
            const double end = static_cast<double>(v.tailClip->frames());
            double pos = v.tailPosition;
            for (size_t f = 0; f < frames && v.tailLeft > 0; ++f, --v.tailLeft) {
                const float fade = static_cast<float>(v.tailLeft) / kTailFrames;
                out[f * kChannels] += v.tailGain * fade * s[static_cast<size_t>(pos)];
                pos += v.tailStep;
                if (pos >= end) {
                    if (!v.tailLoop) {
                        v.tailLeft = 0;
                        break;
                    }
                    pos = std::fmod(pos, end);
                }
            }
            v.tailPosition = pos;
        }
        // A playing voice always has a clip with samples and a position inside it; until the
        // samples are made it waits at its start, and then comes in with a short fade, since a
        // loop's first sample need not be silent.
        if (!v.alive || !v.playing) continue;
        if (!v.clip->ready()) {
            v.fadeInLeft = kTailFrames;
            continue;
        }
        const AudioClip& clip = *v.clip;
        const double step = static_cast<double>(v.pitch) * clip.sampleRate / kSampleRate;
        const float gain = v.mute ? 0.f : v.volume;
        if (gain == 0.f) {
            MoveOn(v, step * static_cast<double>(frames));
            continue;
        }
        const float* s = clip.samples().data();
        const size_t n = clip.frames();
        const double end = static_cast<double>(n);
        double pos = v.position;
        for (size_t f = 0; f < frames; ++f) {
            const auto i = static_cast<size_t>(pos);
            const auto frac = static_cast<float>(pos - static_cast<double>(i));
            const float a = s[i];
            // Past the last sample a looping clip continues at its start, a one-shot in silence.
            const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.f);
            if (v.fadeInLeft > 0) {
                const float fade = 1.f - static_cast<float>(v.fadeInLeft--) / kTailFrames;
                out[f * kChannels] += gain * fade * (a + (b - a) * frac);
            } else {
                out[f * kChannels] += gain * (a + (b - a) * frac);
            }
            pos += step;
            if (pos >= end) {
                if (!v.loop) {
                    v.playing = false;
                    pos = 0;
                    break;
                }
                pos = std::fmod(pos, end);
            }
        }
        v.position = pos;
    }
    const float master = masterVolume_;
    for (size_t f = 0; f < frames; ++f) {
        const float x = SoftClip(out[f * kChannels] * master);
        for (int c = 0; c < kChannels; ++c)
            out[f * kChannels + c] = x;
    }
}

void Mixer::Advance(double seconds) {
    if (device_ != 0 || !(seconds > 0)) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.alive || !v.playing) continue;
        MoveOn(v, seconds * v.pitch * v.clip->sampleRate);
    }
}

std::vector<float> Mixer::Render(size_t frames) {
    std::vector<float> out(frames * kChannels);
    std::vector<std::shared_ptr<const AudioClip>> unmade;
    {
        std::lock_guard lock(mutex_);
        for (const Voice& v : voices_)
            if (v.alive && v.playing && !v.clip->ready()) unmade.push_back(v.clip);
    }
    for (const auto& clip : unmade)
        RequestMake(clip, true);
    std::lock_guard lock(mutex_);
    MixLocked(out.data(), frames);
    return out;
}

void Mixer::RequestMake(const std::shared_ptr<const AudioClip>& clip, bool urgent) {
    if (!clip || clip->ready()) return;
    std::lock_guard lock(makeMutex_);
    if (urgent)
        toMake_.push_front(clip);
    else
        toMake_.push_back(clip);
    if (!maker_.joinable())
        maker_ = std::jthread([this](std::stop_token stop) { MakeClips(std::move(stop)); });
    makeWake_.notify_one();
}

void Mixer::MakeClips(std::stop_token stop) {
#ifdef __linux__
    // Making clips must not slow the game's own thread down: it yields to it on a busy core.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    while (!stop.stop_requested()) {
        std::shared_ptr<const AudioClip> clip;
        {
            std::unique_lock lock(makeMutex_);
            if (!makeWake_.wait(lock, stop, [this] { return !toMake_.empty(); })) return;
            clip = toMake_.front().lock();
            toMake_.pop_front();
        }
        if (clip) clip->Make(stop);
    }
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    UnitVolume(volume, masterVolume_, "master volume");
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
    if (id.index >= voices_.size()) return nullptr;
    Voice& v = voices_[id.index];
    return v.alive && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

VoiceId Mixer::CreateVoice() {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    Voice& v = voices_[index];
    const uint32_t generation = v.generation;
    v = Voice{};
    v.generation = generation;
    v.alive = true;
    return {index, generation};
}

void Mixer::DestroyVoice(VoiceId id) {
    std::shared_ptr<const AudioClip> released;  // freed after the lock, not while audio waits
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v) return;
    released = std::move(v->clip);
    v->alive = false;
    v->playing = false;
    // Skips 0, which never names a voice, when the counter wraps.
    v->generation = v->generation + 1 == 0 ? 1 : v->generation + 1;
    freeSlots_.push_back(id.index);
}

bool Mixer::IsValid(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

void Mixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    if (clip && clip->sampleRate <= 0) {
        Log::Print("Audio: clip '" + clip->name + "' has no sample rate, not played");
        clip = nullptr;
    }
    std::shared_ptr<const AudioClip> wanted = clip;
    {
        std::lock_guard lock(mutex_);
        Voice* v = Find(id);
        if (!v || v->clip == clip) return;
        std::swap(v->clip, clip);  // the old clip is released after the lock
        v->playing = false;
        v->position = 0;
    }
    // With a device the clip is made ahead, so that it is ready when it is first played.
    if (device_ != 0) RequestMake(wanted, false);
}

std::shared_ptr<const AudioClip> Mixer::Clip(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v ? v->clip : nullptr;
}

void Mixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) UnitVolume(volume, v->volume, "voice volume");
}

float Mixer::Volume(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v ? v->volume : 0.f;
}

void Mixer::SetPitch(VoiceId id, float pitch) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v) return;
    if (!(pitch > 0) || !std::isfinite(pitch)) {
        Log::Print("Audio: pitch must be positive, got " + std::to_string(pitch) + ", keeping " +
                   std::to_string(v->pitch));
        return;
    }
    v->pitch = pitch;
}

float Mixer::Pitch(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v ? v->pitch : 1.f;
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->loop = loop;
}

bool Mixer::Loop(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v && v->loop;
}

void Mixer::SetMute(VoiceId id, bool mute) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->mute = mute;
}

bool Mixer::Mute(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v && v->mute;
}

void Mixer::Play(VoiceId id) {
    std::shared_ptr<const AudioClip> clip;
    {
        std::lock_guard lock(mutex_);
        Voice* v = Find(id);
        if (!v) return;
        CutShort(*v);
        v->position = 0;
        v->fadeInLeft = 0;
        v->playing = v->clip && v->clip->frames() > 0;
        if (v->playing) clip = v->clip;
    }
    if (device_ != 0) RequestMake(clip, true);
}

void Mixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) {
        CutShort(*v);
        v->playing = false;
        v->position = 0;
    }
}

bool Mixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v && v->playing;
}

float Mixer::Time(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    if (!v || !v->playing) return 0.f;
    return static_cast<float>(v->position / v->clip->sampleRate);
}

}  // namespace zv
