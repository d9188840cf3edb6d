#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceId.h"
#include "engine/core/Component.h"

namespace zv {

/// A voice on a game object: a clip with volume, pitch and loop. Play restarts from the start.
/// Without a mixer (no audio at all) it keeps its settings and never plays.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip() const { return clip_; }
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float v);
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool on);
    bool mute() const { return mute_; }
    void SetMute(bool on);
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const;

    void Awake() override;
    void OnDisable() override;

  private:
    VoiceId voice_{};
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1, pitch_ = 1;
    bool loop_ = false, mute_ = false;
};

}  // namespace zv
