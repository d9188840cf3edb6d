/*
 * Keeps a source's settings locally and passes each change on to a voice in the current mixer. The
 * mixer is looked up on every call, so a source can outlive it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Mixer.h"

namespace zv {

AudioSource::AudioSource() {
    // The voice is requested only here, so a source built while no mixer exists stays silent even
    // if one appears later.
    if (Mixer* m = Mixer::Current()) voice_ = m->CreateVoice();
}

AudioSource::~AudioSource() {
    if (Mixer* m = Mixer::Current(); m && voice_) m->DestroyVoice(voice_);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    // A different clip stops the voice and rewinds it; setting the same clip again leaves it
    // playing.
    if (Mixer* m = Mixer::Current(); m && voice_) m->SetClip(voice_, clip_);
}

void AudioSource::SetVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (Mixer* m = Mixer::Current(); m && voice_) m->SetVolume(voice_, volume_);
}

void AudioSource::SetPitch(float p) {
    // Written as a negation so that NaN is refused along with zero and negative pitches.
    if (!(p > 0)) return;
    pitch_ = p;
    if (Mixer* m = Mixer::Current(); m && voice_) m->SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool on) {
    loop_ = on;
    if (Mixer* m = Mixer::Current(); m && voice_) m->SetLoop(voice_, on);
}

void AudioSource::SetMute(bool on) {
    mute_ = on;
    if (Mixer* m = Mixer::Current(); m && voice_) m->SetMute(voice_, on);
}

void AudioSource::Play() {
    if (Mixer* m = Mixer::Current(); m && voice_) m->Play(voice_);
}

void AudioSource::Stop() {
    if (Mixer* m = Mixer::Current(); m && voice_) m->Stop(voice_);
}

bool AudioSource::isPlaying() const {
    Mixer* m = Mixer::Current();
    return m && voice_ && m->IsPlaying(voice_);
}

float AudioSource::time() const {
    Mixer* m = Mixer::Current();
    return m && voice_ ? m->Time(voice_) : 0.f;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

// A hidden or removed source falls silent, as a player expects of a sound tied to an object.
void AudioSource::OnDisable() {
    // Stopping also rewinds, so enabling the source again does not resume the sound.
    Stop();
}

}  // namespace zv
