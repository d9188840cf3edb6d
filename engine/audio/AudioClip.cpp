#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace zv {

AudioClip::AudioClip(std::string name_, std::vector<float> samples_, int sampleRate_)
    : name(std::move(name_)), samples(std::move(samples_)), sampleRate(sampleRate_) {
    if (sampleRate <= 0) {
        Log::Print("Audio: clip '" + name + "' has sample rate " + std::to_string(sampleRate) +
                   ", using " + std::to_string(kDefaultSampleRate));
        sampleRate = kDefaultSampleRate;
    }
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

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                                   int sampleRate) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

float AudioClip::lengthSeconds() const {
    if (sampleRate <= 0) return 0.f;
    return static_cast<float>(static_cast<double>(samples.size()) / sampleRate);
}

}  // namespace zv
