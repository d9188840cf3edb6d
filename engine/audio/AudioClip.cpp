/*
 * Holds a clip's samples and the three-state handshake by which one thread makes them while others
 * wait. A clip built from samples starts ready; one built from a recipe starts unmade, and Make()
 * claims it, runs the recipe and publishes the result. samples() calls Make() itself when nobody
 * has claimed the clip.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace zv {

namespace {

int CheckedRate(const std::string& name, int sampleRate) {
    if (sampleRate > 0) return sampleRate;
    Log::Print("Audio: clip '" + name + "' has sample rate " + std::to_string(sampleRate) +
               ", using " + std::to_string(AudioClip::kDefaultSampleRate));
    return AudioClip::kDefaultSampleRate;
}

}  // namespace

// Members initialise in declaration order, so CheckedRate can log the name already moved in, and
// the size is read before the vector is moved from.
AudioClip::AudioClip(std::string name_, std::vector<float> samples, int sampleRate_)
    : name(std::move(name_)),
      sampleRate(CheckedRate(name, sampleRate_)),
      frames_(samples.size()),
      samples_(std::move(samples)),
      state_(kReady) {
    Sanitise(samples_);
}

AudioClip::AudioClip(std::string name_, size_t frames, Recipe recipe, int sampleRate_)
    : name(std::move(name_)),
      sampleRate(CheckedRate(name, sampleRate_)),
      frames_(frames),
      recipe_(std::move(recipe)),
      state_(recipe_ ? kUnmade : kReady) {
    if (!recipe_) {
        Log::Print("Audio: clip '" + name + "' has no recipe, silent");
        samples_.assign(frames_, 0.f);
    }
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                                   int sampleRate) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::Later(std::string name, size_t frames, Recipe recipe,
                                                  int sampleRate) {
    return std::make_shared<const AudioClip>(std::move(name), frames, std::move(recipe),
                                             sampleRate);
}

float AudioClip::lengthSeconds() const {
    return static_cast<float>(static_cast<double>(frames_) / sampleRate);
}

void AudioClip::Sanitise(std::vector<float>& samples) const {
    size_t bad = 0;
    for (float& s : samples) {
        if (!std::isfinite(s)) {
            s = 0.f;
            ++bad;
        }
    }
    if (bad > 0) {
        Log::Print("Audio: clip '" + name + "' had " + std::to_string(bad) +
                   " non-finite samples, silenced");
    }
}

bool AudioClip::Make(const std::stop_token& stop) const {
    int expected = kUnmade;
    // The exchange lets one caller through to the recipe. Any other returns true at once, even if
    // the samples are still being made.
    if (!state_.compare_exchange_strong(expected, kMaking, std::memory_order_acq_rel)) return true;
    std::vector<float> made = recipe_(stop);
    // Read once, so that the stored state and the return value agree if a stop arrives later.
    const bool stopped = stop.stop_requested();
    if (!stopped) {
        if (made.size() != frames_) {
            // Voices have kept time on the promised length, so the clip keeps it.
            Log::Print("Audio: clip '" + name + "' was made with " + std::to_string(made.size()) +
                       " samples instead of " + std::to_string(frames_));
            made.resize(frames_, 0.f);
        }
        Sanitise(made);
    }
    {
        // The state changes under the lock so that a reader in samples() cannot miss the wake-up
        // between its check and its wait.
        std::lock_guard lock(mutex_);
        if (!stopped) samples_ = std::move(made);
        state_.store(stopped ? kUnmade : kReady, std::memory_order_release);
    }
    made_.notify_all();
    return !stopped;
}

const std::vector<float>& AudioClip::samples() const {
    if (ready()) return samples_;
    std::unique_lock lock(mutex_);
    for (;;) {
        const int state = state_.load(std::memory_order_acquire);
        if (state == kReady) return samples_;
        if (state == kUnmade) {
            // Make() locks mutex_ itself, so holding it here would deadlock. The loop then looks
            // again, since another thread may have claimed the clip first.
            lock.unlock();
            Make();
            lock.lock();
            continue;
        }
        // A maker that was stopped also wakes this wait; the state is then kUnmade and this thread
        // makes the samples.
        made_.wait(lock);
    }
}

}  // namespace zv
