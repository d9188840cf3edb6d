#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace zv {

/// A sound as mono float PCM. The game synthesises every clip in code, so a clip is made from a
/// vector of samples and then shared, read-only, by every voice that plays it.
///
/// A clip can also be made later: it is created with its length and a recipe, and its samples
/// are made on first need, by whichever thread needs them first (the mixer's maker thread when
/// a voice plays it with a device, or a reader of samples()). Its length, name and rate are
/// known from the start, so a voice can play it and keep time before the samples exist.
class AudioClip {
  public:
    /// The rate the game synthesises at and the mixer outputs at.
    static constexpr int kDefaultSampleRate = 44100;
    /// Makes the samples of a clip made later. It may give up when `stop` is requested (its
    /// result is then thrown away and the clip stays unmade); otherwise it returns exactly the
    /// clip's frames() samples.
    using Recipe = std::function<std::vector<float>(const std::stop_token& stop)>;

    /// Takes the samples. Non-finite samples become 0 and a sample rate that is not positive
    /// becomes kDefaultSampleRate, each with one log line: a NaN would otherwise poison the mix.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kDefaultSampleRate);
    /// A clip of `frames` samples made later by `recipe`.
    AudioClip(std::string name, size_t frames, Recipe recipe, int sampleRate = kDefaultSampleRate);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The usual way to make a clip: built once, shared by the voices that play it.
    static std::shared_ptr<const AudioClip> Create(std::string name, std::vector<float> samples,
                                                   int sampleRate = kDefaultSampleRate);
    /// A clip whose samples are made on first need (see the class comment).
    static std::shared_ptr<const AudioClip> Later(std::string name, size_t frames, Recipe recipe,
                                                  int sampleRate = kDefaultSampleRate);

    /// Duration at pitch 1, in seconds.
    float lengthSeconds() const;
    /// The number of samples, known before they are made.
    size_t frames() const { return frames_; }
    /// True once the samples are there; never false again afterwards.
    bool ready() const { return state_.load(std::memory_order_acquire) == kReady; }
    /// The samples, made now on the calling thread if nobody has made them yet (or waited for,
    /// if another thread is making them).
    const std::vector<float>& samples() const;
    /// Makes the samples unless they are made or being made. False when `stop` was requested
    /// before they were done; the clip then stays unmade.
    bool Make(const std::stop_token& stop = {}) const;

    std::string name;
    int sampleRate = kDefaultSampleRate;

  private:
    enum State { kUnmade, kMaking, kReady };
    /// Replaces non-finite samples with silence, with one log line.
    void Sanitise(std::vector<float>& samples) const;

    size_t frames_ = 0;
    Recipe recipe_;
    mutable std::vector<float> samples_;  ///< written once, before state_ becomes kReady
    mutable std::atomic<int> state_{kUnmade};
    mutable std::mutex mutex_;
    mutable std::condition_variable made_;
};

}  // namespace zv
