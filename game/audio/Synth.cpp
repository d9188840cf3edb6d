/*
 * Provides the building blocks for synthesising sound at kRate samples per second. Oscillators,
 * noise, filters, delay and reverb yield one sample per call and carry state from call to call, so
 * each independent signal needs its own object, called once per sample in order. Envelopes are
 * pure functions of time in seconds. The buffer functions then mix, shape and level whole runs of
 * samples, with FinishOneShot as the last step for a sound that does not loop.
 */
#include "game/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The polyBLEP residual: smooths the step of a naive waveform over one sample either side.
double Blep(double t, double dt) {
    // Just after the step this runs from -1 up to 0, just before it from 0 up to 1. A saw wrapping
    // from 1 to -1 thus passes through 0 on both sides. With dt at zero neither branch is taken,
    // so nothing divides by it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Keeps cutoffs above zero and below half the sample rate, where the filter formulas stay well
// behaved.
double ClampHz(double hz) {
    return std::clamp(hz, 10.0, 0.45 * Synth::kRate);
}

}  // namespace

// ---------------------------------------------------------------- oscillator

Synth::Osc::Osc(Wave wave, double phase) : wave_(wave), phase_(phase - std::floor(phase)) {
    // The triangle is an integrated square; start it where the naive triangle would be so it
    // carries no offset.
    tri_ = static_cast<float>(phase_ < 0.5 ? -1 + 4 * phase_ : 3 - 4 * phase_);
}

// Corrects two steps: the rise at phase 0 and the fall at 0.5, found by shifting the phase half a
// cycle.
float Synth::Osc::Square(double dt) const {
    const double half = phase_ < 0.5 ? phase_ + 0.5 : phase_ - 0.5;
    return static_cast<float>((phase_ < 0.5 ? 1.0 : -1.0) + Blep(phase_, dt) - Blep(half, dt));
}

float Synth::Osc::Next(double hz) {
    // The cap at half a cycle per sample means one subtraction is enough to wrap the phase below.
    // A negative frequency runs forward like a positive one.
    const double dt = std::min(std::abs(hz) * (1.0 / kRate), 0.5);
    float out = 0;
    switch (wave_) {
        case Wave::Sine:
            out = static_cast<float>(std::sin(kTwoPi * phase_));
            break;
        case Wave::Saw:
            out = static_cast<float>(2 * phase_ - 1 - Blep(phase_, dt));
            break;
        case Wave::Square:
            out = Square(dt);
            break;
        // Half a cycle lasts 1 / (2 dt) samples and each adds about 4 dt, so the sum climbs by 2,
        // from -1 to 1.
        case Wave::Triangle:
            // A slight leak keeps the integrator centred when the pitch moves.
            tri_ = 0.9995f * tri_ + static_cast<float>(4 * dt) * Square(dt);
            out = tri_;
            break;
    }
    phase_ += dt;
    if (phase_ >= 1) phase_ -= 1;
    return out;
}

// ---------------------------------------------------------------- rotor and decay

Synth::Rotor::Rotor(double hz, double tau, double phase)
    : re_(std::cos(kTwoPi * phase)),
      im_(std::sin(kTwoPi * phase)),
      damp_(tau > 0 ? std::exp(-1.0 / (tau * kRate)) : 1.0) {
    SetHz(hz);
}

// The step is a rotation by w scaled by damp_, so one complex multiplication both turns and
// decays. re_ and im_ are left alone, which keeps the phase continuous when the pitch changes.
// damp_ must already be set.
void Synth::Rotor::SetHz(double hz) {
    const double w = kTwoPi * hz / kRate;
    stepRe_ = damp_ * std::cos(w);
    stepIm_ = damp_ * std::sin(w);
}

// The level falls to 1/e in tau seconds. A tau of zero or less gives factor 0, an immediate end,
// whereas in Rotor it means no decay.
Synth::Decay::Decay(double tau) : factor_(tau > 0 ? std::exp(-1.0 / (tau * kRate)) : 0.0) {}

// ---------------------------------------------------------------- noise

Synth::Noise::Noise(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    // Zero is a fixed point of the xorshift in NextU32: the generator would return zero forever.
    // From a nonzero state it never reaches zero, and the same seed repeats the same noise.
    if (state_ == 0) state_ = 1;
}

uint32_t Synth::Noise::NextU32() {
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

float Synth::Noise::White() {
    return static_cast<float>(static_cast<double>(NextU32()) / 2147483647.5 - 1.0);
}

float Synth::Noise::Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0);
}

// ---------------------------------------------------------------- filters

Synth::OnePole::OnePole(double hz) {
    SetCutoff(hz);
}

// The coefficient stays between 0 and 1, so LowPass moves z_ part of the way to the input and
// never overshoots it.
void Synth::OnePole::SetCutoff(double hz) {
    a_ = static_cast<float>(1 - std::exp(-kTwoPi * ClampHz(hz) / kRate));
}

float Synth::OnePole::LowPass(float x) {
    z_ += a_ * (x - z_);
    return z_;
}

Synth::Biquad Synth::Biquad::LowPass(double hz, double q) {
    Biquad f;
    f.SetLowPass(hz, q);
    return f;
}

Synth::Biquad Synth::Biquad::HighPass(double hz, double q) {
    Biquad f;
    f.SetHighPass(hz, q);
    return f;
}

Synth::Biquad Synth::Biquad::BandPass(double hz, double q) {
    Biquad f;
    f.SetBandPass(hz, q);
    return f;
}

// Dividing by a0 here spares Process that term. The delay state z1_ and z2_ is untouched, so a
// filter can be retuned in the middle of a sound. The callers need q above zero.
void Synth::Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(a1 / a0);
    a2_ = static_cast<float>(a2 / a0);
}

void Synth::Biquad::SetLowPass(double hz, double q) {
    const double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Synth::Biquad::SetHighPass(double hz, double q) {
    const double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Synth::Biquad::SetBandPass(double hz, double q) {
    const double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Synth::Biquad::Process(float x) {
    const float y = b0_ * x + z1_;
    // Needs the old z2_, so it must come before the next line.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

// ---------------------------------------------------------------- delay and reverb

Synth::Delay::Delay(double seconds, float feedback, double dampHz)
    : line_(std::max<size_t>(1, Samples(seconds)), 0.f), feedback_(feedback), damp_(dampHz) {}

// Returns only the delayed signal; the caller adds the dry one. The line holds at least one
// sample, so even a zero delay has a valid slot. Feedback must stay below 1 in magnitude for the
// echoes to die away.
float Synth::Delay::Process(float x) {
    const float echo = line_[pos_];
    line_[pos_] = x + feedback_ * damp_.LowPass(echo);
    if (++pos_ == line_.size()) pos_ = 0;
    return echo;
}

// Size sets the length of the tail through feedback, not the line lengths: 0.5 gives 0.84, and 1
// gives 0.98, still below 1 so the tail fades.
Synth::Reverb::Reverb(float size, float damping)
    : feedback_(0.7f + 0.28f * std::clamp(size, 0.f, 1.f)), damp_(std::clamp(damping, 0.f, 0.95f)) {
    // Mutually prime lengths (about 32 to 36 ms and 10 to 13 ms) so the echoes do not pile
    // up into a pitched ring.
    const size_t combLengths[4] = {1557, 1617, 1491, 1422};
    const size_t allPassLengths[2] = {556, 441};
    for (int i = 0; i < 4; ++i)
        combs_[i].line.assign(combLengths[i], 0.f);
    for (int i = 0; i < 2; ++i)
        allpasses_[i].line.assign(allPassLengths[i], 0.f);
}

// Four damped combs run in parallel, then two all-passes in series thicken their sum. The result
// is wet only: the shortest comb holds 1422 samples, so nothing of an input is heard sooner.
float Synth::Reverb::Process(float x) {
    const float in = 0.1f * x, feedback = feedback_, damp = damp_;
    float outs[4];
    for (int i = 0; i < 4; ++i) {
        Comb& c = combs_[i];
        const size_t pos = c.pos;
        const float out = c.line[pos];
        const float store = out * (1 - damp) + c.store * damp;
        c.store = store;
        c.pos = pos + 1 == c.line.size() ? 0 : pos + 1;
        c.line[pos] = in + store * feedback;
        outs[i] = out;
    }
    float sum = (outs[0] + outs[1]) + (outs[2] + outs[3]);
    for (AllPass& a : allpasses_) {
        const size_t pos = a.pos;
        const float buffered = a.line[pos];
        a.pos = pos + 1 == a.line.size() ? 0 : pos + 1;
        a.line[pos] = sum + buffered * 0.5f;
        sum = buffered - sum;
    }
    return sum;
}

// ---------------------------------------------------------------- envelopes

double Synth::Midi(double note) {
    // Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880.
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

float Synth::ExpDecay(double t, double tau) {
    return t < 0 ? 0.f : static_cast<float>(std::exp(-t / tau));
}

float Synth::AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0.f;
    // The raised cosine reaches 1 exactly where the decay begins, so there is no jump. A zero
    // attack skips this line and its division.
    if (t < attack) return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / attack));
    return static_cast<float>(std::exp(-(t - attack) / tau));
}

// Release starts from the level reached at the gate, not from sustain: with attack 0.1 and gate
// 0.05 it fades from 0.5, avoiding a click. Release must be above zero.
float Synth::Adsr(double t, double attack, double decay, float sustain, double release,
                  double gate) {
    auto held = [&](double u) -> double {
        if (u < attack) return u / attack;
        if (u < attack + decay) return 1 - (1 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < 0) return 0.f;
    if (t < gate) return static_cast<float>(held(t));
    const double r = (t - gate) / release;
    return r >= 1 ? 0.f : static_cast<float>(held(gate) * (1 - r));
}

// Moves by equal ratios in equal times: 200 to 800 passes 400 halfway, as the ear hears pitch.
// Both ends must be positive; after `duration` the value holds at `to`.
double Synth::SweepExp(double t, double from, double to, double duration) {
    const double u = std::clamp(t / duration, 0.0, 1.0);
    return from * std::pow(to / from, u);
}

float Synth::SmoothStep(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3 - 2 * x);
}

// ---------------------------------------------------------------- buffers

size_t Synth::Samples(double seconds) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * kRate));
}

Synth::Buffer Synth::Silence(double seconds) {
    return Buffer(Samples(seconds), 0.f);
}

// Adds without ever growing dst. With wrap, a tail past the end folds onto the start, which keeps
// a loop seamless: 20 samples at offset 90 of 100 put the last ten at 0 to 9. Without it they are
// dropped.
void Synth::MixInto(Buffer& dst, const Buffer& src, size_t offset, float gain, bool wrap) {
    if (dst.empty()) return;
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = offset + i;
        if (j >= dst.size()) {
            if (!wrap) break;
            j %= dst.size();
        }
        dst[j] += gain * src[i];
    }
}

float Synth::Peak(const Buffer& b) {
    float p = 0;
    for (float x : b)
        p = std::max(p, std::abs(x));
    return p;
}

void Synth::Normalize(Buffer& b, float peak) {
    const float p = Peak(b);
    // Silence or an empty buffer has no peak to scale by.
    if (p <= 0) return;
    const float g = peak / p;
    for (float& x : b)
        x *= g;
}

void Synth::Saturate(Buffer& b, float drive) {
    if (drive <= 0) return;
    // Dividing by drive keeps quiet samples almost unchanged and limits loud ones to 1 / drive, so
    // drive 2 caps them at 0.5.
    for (float& x : b)
        x = std::tanh(drive * x) / drive;
}

// The first and last samples become zero when their fade is at least one sample long. Fades longer
// than the buffer are cut to its length, and where the two overlap they multiply.
void Synth::FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const size_t n = b.size();
    const size_t nIn = std::min(n, Samples(inSeconds)), nOut = std::min(n, Samples(outSeconds));
    for (size_t i = 0; i < nIn; ++i)
        b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / nIn));
    for (size_t j = 0; j < nOut; ++j)
        b[n - 1 - j] *=
            static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * double(j) / nOut));
}

// Fading comes first because it can lower the peak that Normalize then sets. The silent lead-in
// goes in last, so the fade-in acts on the sound itself; it lengthens the buffer.
void Synth::FinishOneShot(Buffer& b, float peak, double fadeOutSeconds) {
    FadeEdges(b, 0.001, fadeOutSeconds);
    Normalize(b, peak);
    b.insert(b.begin(), Samples(kLeadInSeconds), 0.f);
}

}  // namespace zv
