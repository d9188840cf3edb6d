#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zv {

/// A sound as mono float PCM. The game synthesises every clip in code, so a clip is made from a
/// vector of samples and then shared, read-only, by every voice that plays it.
class AudioClip {
  public:
    /// The rate the game synthesises at and the mixer outputs at.
    static constexpr int kDefaultSampleRate = 44100;

    /// Takes the samples. Non-finite samples become 0 and a sample rate that is not positive
    /// becomes kDefaultSampleRate, each with one log line: a NaN would otherwise poison the mix.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kDefaultSampleRate);

    /// The usual way to make a clip: built once, shared by the voices that play it.
    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples,
                                                   int sampleRate = kDefaultSampleRate);

    /// Duration at pitch 1, in seconds.
    float lengthSeconds() const;

    std::string name;
    std::vector<float> samples;
    int sampleRate = kDefaultSampleRate;
};

}  // namespace zv
