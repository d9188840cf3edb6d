#include "game/audio/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <stop_token>

#include "engine/core/Log.h"
#include "game/audio/BackgroundMusic.h"
#include "game/audio/Synth.h"

namespace zv {

namespace {

using Buffer = Synth::Buffer;
using Biquad = Synth::Biquad;
using Noise = Synth::Noise;
using Osc = Synth::Osc;
using Wave = Synth::Wave;

constexpr double kTwoPi = 2 * std::numbers::pi;

double TimeOf(size_t i) {
    return static_cast<double>(i) / Synth::kRate;
}

// Scatters short noise bursts (pops, sparks, grit) into `out` between t0 and t1. `shape` > 1
// crowds them towards t0; `amp(t)` scales each by its time. With `wrap` a burst past the end
// continues at the start, for loops.
void Crackles(Buffer& out, Noise& rng, int count, double t0, double t1, double shape,
              const std::function<float(double)>& amp, double tauMin, double tauMax,
              bool wrap = false) {
    const size_t n = out.size();
    if (n == 0) return;
    for (int c = 0; c < count; ++c) {
        const double t = t0 + (t1 - t0) * std::pow(rng.Uniform(0, 1), shape);
        const double tau = rng.Uniform(float(tauMin), float(tauMax));
        const float a = amp(t) * rng.Uniform(0.25f, 1.f) * (rng.White() < 0 ? -1.f : 1.f);
        const size_t start = Synth::Samples(t), len = Synth::Samples(6 * tau) + 2;
        for (size_t k = 0; k < len; ++k) {
            size_t j = start + k;
            if (j >= n) {
                if (!wrap) break;
                j %= n;
            }
            // A sharp first sample, then a fast noisy decay: the shape of a spark.
            const float body = k == 0 ? 1.f : 0.6f * rng.White();
            out[j] += a * body * Synth::ExpDecay(TimeOf(k), tau);
        }
    }
}

Buffer Filtered(Buffer b, Biquad f) {
    Synth::Process(b, [&](float x) { return f.Process(x); });
    return b;
}

// Filters a looping buffer so its seam carries the filter's steady state.
Buffer FilteredLoop(Buffer b, Biquad f) {
    Synth::ProcessLoop(b, [&](float x) { return f.Process(x); });
    return b;
}

Buffer WhiteNoise(size_t n, Noise& rng) {
    Buffer b(n);
    for (float& x : b)
        x = rng.White();
    return b;
}

// A struck bell or chime: near-harmonic partials, the higher ones dying sooner, and a tiny
// mallet tick.
void Bell(Buffer& out, double start, double hz, float amp, double tau, Noise& rng) {
    struct Partial {
        double ratio;
        float gain;
        double tauScale;
    };
    const Partial partials[] = {{1, 1.f, 1}, {2, 0.3f, 0.55}, {3, 0.1f, 0.35}, {4.16, 0.05f, 0.18}};
    std::vector<Synth::Rotor> modes;
    std::vector<float> gains;
    for (const Partial& p : partials)
        if (p.ratio * hz < 9000) {
            modes.emplace_back(p.ratio * hz, tau * p.tauScale);
            gains.push_back(p.gain);
        }
    const size_t s0 = Synth::Samples(start), len = Synth::Samples(std::min(6 * tau, 3.0));
    const size_t attack = Synth::Samples(0.002);
    Synth::OnePole tick(3000);
    Synth::Decay tickDecay(0.0015);
    for (size_t k = 0; k < len && s0 + k < out.size(); ++k) {
        float x = 0;
        for (size_t m = 0; m < modes.size(); ++m)
            x += gains[m] * modes[m].Next();
        if (k < attack)
            x *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * double(k) / attack));
        x += 0.08f * tickDecay.Next() * tick.LowPass(rng.White());
        out[s0 + k] += amp * x;
    }
}

// ---------------------------------------------------------------- registry sounds

// A soft pop: a sine that drops quickly in pitch, with a whisper of click.
Buffer Button() {
    Buffer b = Synth::Silence(0.09);
    Osc tone(Wave::Sine);
    Noise rng(101);
    auto lp = Biquad::LowPass(3500);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        b[i] = tone.Next(520 + 780 * std::exp(-t / 0.01)) * Synth::AttackDecay(t, 0.0015, 0.02) +
               0.2f * Synth::AttackDecay(t, 0.0005, 0.003) * lp.Process(rng.White());
    }
    Synth::FinishOneShot(b, 0.6f);
    return b;
}

// A woody knock: a low body that settles in pitch, two short wood modes and a dull tap.
Buffer BumperHit() {
    Buffer b = Synth::Silence(0.2);
    Osc body(Wave::Sine);
    Noise rng(202);
    auto lp = Biquad::LowPass(2200);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const double x =
            body.Next(140 + 90 * std::exp(-t / 0.018)) * Synth::AttackDecay(t, 0.001, 0.05) +
            0.45 * Synth::AttackDecay(t, 0.001, 0.022) * std::sin(kTwoPi * 610 * t) +
            0.12 * Synth::AttackDecay(t, 0.001, 0.011) * std::sin(kTwoPi * 1370 * t) +
            0.35 * Synth::AttackDecay(t, 0.0005, 0.004) * lp.Process(rng.White());
        b[i] = static_cast<float>(x);
    }
    Synth::FinishOneShot(b, 0.75f, 0.04);
    return b;
}

// A spring: a rounded tone gliding up, its wobble fast at first and settling.
Buffer Boing() {
    Buffer b = Synth::Silence(0.5);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const double base = Synth::SweepExp(t, 190, 290, 0.35);
        const double wobble = 0.22 * std::exp(-t / 0.16) * std::sin(kTwoPi * (17 - 8 * t) * t);
        phase += base * (1 + wobble) / Synth::kRate;
        const double p = kTwoPi * phase;
        const double x = std::sin(p) + 0.3 * std::sin(2 * p) + 0.1 * std::sin(3 * p) +
                         0.6 * Synth::AttackDecay(t, 0.001, 0.02) * std::sin(kTwoPi * 110 * t);
        b[i] = Synth::AttackDecay(t, 0.004, 0.14) * static_cast<float>(x);
    }
    Synth::FinishOneShot(b, 0.7f, 0.06);
    return b;
}

// A lid sliding in its track: filtered friction noise with a gritty judder, and a small
// knock where it stops.
Buffer Lid() {
    Buffer b = Synth::Silence(0.34);
    Noise rng(303);
    auto band = Biquad::BandPass(1700, 1.3);
    auto soft = Biquad::LowPass(4000);
    const double slideEnd = 0.24;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const float slide = Synth::SmoothStep(float(t / 0.05)) *
                            (1 - Synth::SmoothStep(float((t - slideEnd + 0.06) / 0.06)));
        const double judder = 0.55 + 0.45 * std::pow(std::abs(std::sin(kTwoPi * 38 * t)), 3);
        const float friction = slide * static_cast<float>(judder) * band.Process(rng.White());
        const double stop = t - slideEnd;
        const double knock =
            0.5 * Synth::AttackDecay(stop, 0.001, 0.025) * std::sin(kTwoPi * 320 * stop) +
            0.25 * Synth::AttackDecay(stop, 0.0005, 0.006) * std::sin(kTwoPi * 1500 * stop);
        b[i] = soft.Process(1.6f * friction + static_cast<float>(knock));
    }
    Synth::FinishOneShot(b, 0.6f, 0.04);
    return b;
}

// A rising, sparkling sweep: a quick pentatonic run of bells over a glide and a shimmer, into
// a bright chord.
Buffer BigWin() {
    Buffer b = Synth::Silence(1.9);
    Noise rng(404);
    const int run[] = {72, 74, 76, 79, 81, 84, 86, 88, 91};
    for (int k = 0; k < 9; ++k)
        Bell(b, 0.065 * k, Synth::Midi(run[k]), 0.45f, 0.35, rng);
    for (int tone : {84, 88, 91})
        Bell(b, 0.62, Synth::Midi(tone), 0.4f, 0.6, rng);
    Osc glide(Wave::Triangle);
    auto shimmer = Biquad::BandPass(1000, 2.5);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const float swell =
            Synth::SmoothStep(float(t / 0.5)) * (t < 0.6 ? 1.f : Synth::ExpDecay(t - 0.6, 0.25));
        if (i % 16 == 0) shimmer.SetBandPass(Synth::SweepExp(t, 1200, 6500, 0.8), 2.5);
        b[i] += swell * (0.14f * glide.Next(Synth::SweepExp(t, 260, 1050, 0.65)) +
                         0.35f * shimmer.Process(rng.White()));
    }
    Buffer room = b;
    Synth::Reverb reverb(0.7f, 0.4f);
    Synth::Process(room, [&](float x) { return reverb.Process(x); });
    Synth::MixInto(b, room, 0, 0.6f);
    Synth::FinishOneShot(b, 0.75f, 0.25);
    return b;
}

// A ratchet: a few quick metal ticks as the pawl rides the teeth, then the clunk of the gear
// settling.
Buffer Gear() {
    Buffer b = Synth::Silence(0.36);
    Noise rng(505);
    auto tickBand = Biquad::BandPass(2600, 3);
    auto thud = Biquad::LowPass(900);
    const double ticks[] = {0, 0.032, 0.064, 0.096};
    const double clunkAt = 0.13;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        float tick = 0;
        for (double at : ticks)
            tick += Synth::AttackDecay(t - at, 0.0003, 0.0025);
        double ring = 0;
        for (double at : ticks)
            ring += Synth::AttackDecay(t - at, 0.0005, 0.008) * std::sin(kTwoPi * 2150 * (t - at));
        const double c = t - clunkAt;
        const double clunk =
            Synth::AttackDecay(c, 0.001, 0.06) * std::sin(kTwoPi * 210 * c) +
            0.5 * Synth::AttackDecay(c, 0.001, 0.035) * std::sin(kTwoPi * 535 * c) +
            0.2 * Synth::AttackDecay(c, 0.001, 0.018) * std::sin(kTwoPi * 1260 * c);
        const float white = rng.White();
        b[i] = 0.9f * tick * tickBand.Process(white) + 0.18f * static_cast<float>(ring) +
               0.8f * static_cast<float>(clunk) +
               0.5f * Synth::AttackDecay(c, 0.0005, 0.01) * thud.Process(white);
    }
    Synth::FinishOneShot(b, 0.7f, 0.05);
    return b;
}

// One chime of the result stars; the last one is fuller, with an added fifth and octave.
Buffer Chime(int pitch, bool last, uint32_t seed) {
    Buffer b = Synth::Silence(last ? 1.4 : 1.05);
    Noise rng(seed);
    Bell(b, 0, Synth::Midi(pitch), 1.f, last ? 0.5 : 0.4, rng);
    if (last) {
        Bell(b, 0.0, Synth::Midi(pitch - 5), 0.5f, 0.5, rng);  // the fifth below: a full close
        Bell(b, 0.06, Synth::Midi(pitch + 12), 0.25f, 0.35, rng);
    }
    Buffer room = b;
    Synth::Reverb reverb(0.6f, 0.45f);
    Synth::Process(room, [&](float x) { return reverb.Process(x); });
    Synth::MixInto(b, room, 0, 0.5f);
    Synth::FinishOneShot(b, 0.7f, 0.2);
    // The three play as a sequence, so they match in loudness (the last a touch louder)
    // rather than in peak.
    const size_t head = std::min(b.size(), Synth::Samples(0.3));
    double energy = 0;
    for (size_t i = 0; i < head; ++i)
        energy += double(b[i]) * b[i];
    const float rms = static_cast<float>(std::sqrt(energy / double(head)));
    const float gain = std::min((last ? 0.21f : 0.18f) / rms, 0.85f / Synth::Peak(b));
    for (float& x : b)
        x *= gain;
    return b;
}

// The burning ball: a low roar that breathes, a flicker, and pops of sap. Everything is
// built on a 4 s cycle (the slow swells complete whole periods) and filtered around the loop.
Buffer Fire() {
    const size_t n = Synth::Samples(4.0);
    Noise rng(606);
    Buffer roar = FilteredLoop(FilteredLoop(WhiteNoise(n, rng), Biquad::LowPass(480, 0.6)),
                               Biquad::HighPass(70));
    Buffer flicker = FilteredLoop(WhiteNoise(n, rng), Biquad::BandPass(1100, 0.9));
    // A random, slow wobble for the flicker: noise smoothed to a few hertz, around the loop.
    Buffer wobble = WhiteNoise(n, rng);
    for (int pass = 0; pass < 2; ++pass)
        wobble = FilteredLoop(wobble, Biquad::LowPass(6, 0.7));
    Synth::Normalize(wobble, 1.f);
    Buffer pops(n, 0.f);
    Crackles(
        pops, rng, 34, 0, 4.0, 1, [](double) { return 1.f; }, 0.0006, 0.002, true);
    pops = FilteredLoop(pops, Biquad::BandPass(2600, 0.8));
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = TimeOf(i);
        const double breathe =
            0.75 + 0.15 * std::sin(kTwoPi * 0.5 * t) + 0.1 * std::sin(kTwoPi * 1.25 * t + 1);
        b[i] = static_cast<float>(breathe) * roar[i] +
               0.35f * (0.5f + 0.5f * wobble[i]) * flicker[i] + 0.9f * pops[i];
    }
    Synth::Normalize(b, 0.6f);
    return b;
}

// The explosion: a deep punch that falls in pitch, a roar of noise that darkens, and debris
// pattering down.
Buffer Explosion() {
    Buffer b = Synth::Silence(1.15);
    Noise rng(707);
    Buffer debris(b.size(), 0.f);
    Crackles(
        debris, rng, 70, 0.04, 1.0, 1.8, [](double t) { return 0.35f * Synth::ExpDecay(t, 0.35); },
        0.0008, 0.004);
    debris = Filtered(Filtered(debris, Biquad::BandPass(2200, 0.7)), Biquad::LowPass(5000));
    Osc boom(Wave::Sine);
    Biquad roar;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        if (i % 16 == 0) roar.SetLowPass(400 + 3600 * std::exp(-t / 0.1), 0.8);
        const float punch =
            boom.Next(58 + 110 * std::exp(-t / 0.06)) * Synth::AttackDecay(t, 0.002, 0.28);
        const float rumble = roar.Process(rng.White()) * Synth::AttackDecay(t, 0.001, 0.25);
        b[i] = 0.9f * punch + 0.9f * rumble + debris[i];
    }
    // Driving the boom into a soft clip gives it overtones that small speakers can carry.
    Synth::Saturate(b, 2.6f);
    Synth::FinishOneShot(b, 0.85f, 0.12);
    return b;
}

// The gift's spin: a whirring band of air pulsing twelve times a second, a wavering hum and a
// faint sparkle. Every period divides the 2 s cycle.
Buffer GiftSpin() {
    const size_t n = Synth::Samples(2.0);
    Noise rng(808);
    Buffer air = FilteredLoop(WhiteNoise(n, rng), Biquad::BandPass(900, 2));
    Buffer b(n);
    // G6 C7 E7 for the sparkle, each with its own tremolo; every rate makes whole cycles in 2 s.
    Synth::Rotor sparkle[3] = {Synth::Rotor(1568), Synth::Rotor(2093), Synth::Rotor(2637)};
    Synth::Rotor tremolo[3] = {Synth::Rotor(3, 0, 0.1), Synth::Rotor(4.5, 0, 0.3),
                               Synth::Rotor(6, 0, 0.5)};
    Synth::Rotor whirr(12), waver(6);
    for (size_t i = 0; i < n; ++i) {
        const double t = TimeOf(i);
        const double pulse = std::pow(0.5 + 0.5 * whirr.Next(), 2);
        // The hum's pitch wavers at 6 Hz around 440 Hz; its phase is written out so the loop
        // closes exactly.
        const double humPhase = 440 * t - 60 / (kTwoPi * 6) * waver.cos();
        waver.Next();
        double x = 0.9 * (0.25 + 0.75 * pulse) * air[i] +
                   0.18 * (0.6 + 0.4 * pulse) * std::sin(kTwoPi * humPhase);
        for (int k = 0; k < 3; ++k)
            x += 0.035 * (0.5 + 0.5 * tremolo[k].Next()) * sparkle[k].Next();
        b[i] = static_cast<float>(x);
    }
    Synth::Normalize(b, 0.6f);
    return b;
}

// A ball rolling a short way: a low rumble bumping with the turns, speeding up a little, and
// fine grit.
Buffer BallRoll() {
    Buffer b = Synth::Silence(0.9);
    Noise rng(909);
    auto low = Biquad::LowPass(650, 0.8);
    auto lowCut = Biquad::HighPass(90);
    Buffer grit(b.size(), 0.f);
    Crackles(
        grit, rng, 40, 0.05, 0.8, 1, [](double) { return 0.25f; }, 0.0003, 0.001);
    grit = Filtered(grit, Biquad::BandPass(1800, 0.8));
    double turn = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        turn += (9 + 5 * t) / Synth::kRate;
        const double bump = 0.6 + 0.4 * std::pow(0.5 + 0.5 * std::sin(kTwoPi * turn), 2);
        const float env =
            Synth::SmoothStep(float(t / 0.12)) * (1 - Synth::SmoothStep(float((t - 0.55) / 0.33)));
        b[i] = env * (static_cast<float>(bump) * lowCut.Process(low.Process(rng.White())) +
                      grit[i] + 0.06f * static_cast<float>(std::sin(kTwoPi * 140 * t)));
    }
    Synth::FinishOneShot(b, 0.7f, 0.05);
    return b;
}

// ---------------------------------------------------------------- sounds of their own voices

// A burning fuse: a soft, sputtering hiss with sparks, on a 1.5 s cycle.
Buffer BombFuse() {
    const size_t n = Synth::Samples(1.5);
    Noise rng(1001);
    Buffer hiss = FilteredLoop(FilteredLoop(WhiteNoise(n, rng), Biquad::HighPass(2200, 0.7)),
                               Biquad::LowPass(5000, 0.7));
    Buffer sputter = WhiteNoise(n, rng);
    for (int pass = 0; pass < 2; ++pass)
        sputter = FilteredLoop(sputter, Biquad::LowPass(14, 0.7));
    Synth::Normalize(sputter, 1.f);
    Buffer sparks(n, 0.f);
    Crackles(
        sparks, rng, 45, 0, 1.5, 1, [](double) { return 1.f; }, 0.0003, 0.0012, true);
    sparks = FilteredLoop(sparks, Biquad::BandPass(3200, 1));
    Buffer b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (0.6f + 0.4f * sputter[i]) * hiss[i] + 0.7f * sparks[i];
    Synth::Normalize(b, 0.35f);
    return b;
}

// The electric barrier: a mains-like buzz that flutters, with zaps and crackle.
Buffer Barrier() {
    Buffer b = Synth::Silence(2.0);
    Noise rng(1101);
    Osc saw(Wave::Saw), square(Wave::Square, 0.25);
    auto tone = Biquad::LowPass(1800, 1.2);
    Buffer zaps(b.size(), 0.f);
    const double zapTimes[] = {0.12, 0.41, 0.58, 0.93, 1.27, 1.36, 1.71};
    for (double at : zapTimes) {
        const size_t s0 = Synth::Samples(at), len = Synth::Samples(0.09);
        const float a = rng.Uniform(0.5f, 1.f);
        for (size_t k = 0; k < len && s0 + k < zaps.size(); ++k)
            zaps[s0 + k] += a * Synth::AttackDecay(TimeOf(k), 0.002, 0.025) * rng.White();
    }
    Crackles(
        zaps, rng, 90, 0, 1.9, 1, [](double) { return 0.5f; }, 0.0002, 0.0008);
    zaps = Filtered(Filtered(zaps, Biquad::HighPass(1400)), Biquad::LowPass(6000));
    Buffer flutter = WhiteNoise(b.size(), rng);
    flutter = Filtered(Filtered(flutter, Biquad::LowPass(25)), Biquad::LowPass(25));
    Synth::Normalize(flutter, 1.f);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const float buzz = tone.Process(0.6f * saw.Next(100) + 0.3f * square.Next(150.5));
        const float surge = 0.7f + 0.3f * flutter[i];
        b[i] = Synth::Adsr(t, 0.03, 0.1, 0.85f, 0.2, 1.8) * (surge * buzz + 0.8f * zaps[i]);
    }
    Synth::FinishOneShot(b, 0.7f, 0.05);
    return b;
}

// A firework's whistle climbing into the sky: a sine with a breathy edge that follows it.
Buffer Whistle(double from, double to, double seconds, double vibratoHz, uint32_t seed) {
    Buffer b = Synth::Silence(seconds);
    Noise rng(seed);
    Biquad breath;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i), u = t / seconds;
        // It rises slowly at first and then faster, like a rocket gathering speed.
        const double hz = from * std::pow(to / from, std::pow(u, 1.3)) *
                          (1 + 0.006 * std::sin(kTwoPi * vibratoHz * t));
        if (i % 32 == 0) breath.SetBandPass(hz, 5);
        phase += hz / Synth::kRate;
        const double p = kTwoPi * phase;
        const float env = Synth::SmoothStep(float(t / 0.08)) * (0.7f + 0.3f * float(u)) *
                          (1 - Synth::SmoothStep(float((u - 0.88) / 0.12)));
        b[i] = env * (static_cast<float>(std::sin(p) + 0.12 * std::sin(2 * p)) +
                      0.6f * breath.Process(rng.White()));
    }
    Synth::FinishOneShot(b, 0.35f, 0.03);
    return b;
}

// How one firework bursts; the four bangs differ in size, brightness and sparkle.
struct BangShape {
    double thumpHz;   // the settled pitch of the thump
    double tail;      // seconds of crackle after the burst
    int sparks;       // how many crackles
    double brightHz;  // how bright the burst's first crack is
    double sparkHz;   // the lowest pitch of the sparks
    double echoAt;    // a second, softer crack this many seconds later (0: none)
    uint32_t seed;
};

// A firework bursting: a crack and thump, then a tail of crackling sparks that thins out.
Buffer Bang(const BangShape& shape) {
    const double tail = shape.tail;
    Buffer b = Synth::Silence(0.35 + tail);
    Noise rng(shape.seed);
    Buffer crackle(b.size(), 0.f);
    Crackles(
        crackle, rng, shape.sparks, 0.2, 0.3 + tail, 1.3,
        [tail](double t) { return 1.1f * Synth::ExpDecay(t - 0.2, tail / 2.2); }, 0.0003, 0.0015);
    crackle = Filtered(Filtered(crackle, Biquad::HighPass(shape.sparkHz)), Biquad::LowPass(7000));
    Osc thump(Wave::Sine);
    Biquad burst;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        if (i % 16 == 0) burst.SetLowPass(300 + shape.brightHz * std::exp(-t / 0.05), 0.7);
        float crack = Synth::AttackDecay(t, 0.0008, 0.12);
        if (shape.echoAt > 0) crack += 0.6f * Synth::AttackDecay(t - shape.echoAt, 0.0008, 0.09);
        b[i] = 0.9f * thump.Next(shape.thumpHz + 70 * std::exp(-t / 0.03)) *
                   Synth::AttackDecay(t, 0.0015, 0.16) +
               0.8f * burst.Process(rng.White()) * crack + crackle[i];
    }
    Buffer room = b;
    Synth::Reverb reverb(0.8f, 0.3f);
    Synth::Process(room, [&](float x) { return reverb.Process(x); });
    Synth::MixInto(b, room, 0, 0.4f);
    Synth::Saturate(b, 2.2f);
    Synth::FinishOneShot(b, 0.85f, 0.15);
    return b;
}

struct Entry {
    using Make = std::function<Buffer(const std::stop_token&)>;
    Entry(const char* name_, bool loop_, double seconds_, std::function<Buffer()> make_)
        : name(name_),
          loop(loop_),
          seconds(seconds_),
          make([m = std::move(make_)](auto&) { return m(); }) {}
    Entry(const char* name_, bool loop_, double seconds_, Make make_)
        : name(name_), loop(loop_), seconds(seconds_), make(std::move(make_)) {}

    const char* name;
    bool loop;
    /// The clip's length before it is made (a one-shot's silent lead-in comes on top), so that
    /// voices can keep time on it; making it checks the length.
    double seconds;
    Make make;

    size_t frames() const {
        return Synth::Samples(seconds) + (loop ? 0 : Synth::Samples(Synth::kLeadInSeconds));
    }
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"background", true, BackgroundMusic::kSeconds,
         Entry::Make([](const std::stop_token& stop) { return BackgroundMusic::Render(stop); })},
        {"button", false, 0.09, Button},
        {"fire", true, 4.0, Fire},
        {"explosion", false, 1.15, Explosion},
        {"boing", false, 0.5, Boing},
        {"bumperHit", false, 0.2, BumperHit},
        {"lid", false, 0.34, Lid},
        {"bigWin", false, 1.9, BigWin},
        {"gear", false, 0.36, Gear},
        {"star1", false, 1.05, [] { return Chime(76, false, 1201); }},  // E5
        {"star2", false, 1.05, [] { return Chime(79, false, 1202); }},  // G5
        {"star3", false, 1.4, [] { return Chime(84, true, 1203); }},    // C6
        {"giftSpin", true, 2.0, GiftSpin},
        {"ballRoll", false, 0.9, BallRoll},
        {"Sound/bombFuse", true, 1.5, BombFuse},
        {"barrier", false, 2.0, Barrier},
        {"whistle1", false, 0.95, [] { return Whistle(650, 1700, 0.95, 7, 1301); }},
        {"whistle2", false, 0.85, [] { return Whistle(720, 1950, 0.85, 9, 1302); }},
        {"whistle3", false, 1.05, [] { return Whistle(560, 1500, 1.05, 6, 1303); }},
        {"whistle4", false, 0.9, [] { return Whistle(800, 2100, 0.9, 11, 1304); }},
        // A bang lasts its burst (0.35 s) and its tail.
        {"bang1", false, 0.35 + 1.3,
         [] {
             return Bang({82, 1.3, 150, 5000, 1500, 0, 1401});
         }},
        {"bang2", false, 0.35 + 0.9,
         [] {
             return Bang({100, 0.9, 90, 3500, 1200, 0.11, 1402});
         }},  // a double
        {"bang3", false, 0.35 + 1.7,
         [] {
             return Bang({70, 1.7, 230, 4000, 1800, 0, 1403});
         }},  // the big one
        {"bang4", false, 0.35 + 1.1,
         [] {
             return Bang({115, 1.1, 170, 7500, 2800, 0, 1404});
         }},  // bright
    };
    return entries;
}

const Entry* FindEntry(const std::string& name) {
    for (const Entry& e : Entries())
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundBank::Synthesise(const std::string& name) {
    const Entry* e = FindEntry(name);
    if (!e) {
        Log::Print("SoundBank: no sound named '" + name + "'");
        return nullptr;
    }
    return AudioClip::Create(name, e->make({}));
}

std::shared_ptr<const AudioClip> SoundBank::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const Entry* e = FindEntry(name);
    if (!e) {
        Log::Print("SoundBank: no sound named '" + name + "'");
        return nullptr;
    }
    // The entries live as long as the program, so the recipe may keep a pointer to its own.
    auto clip = AudioClip::Later(name, e->frames(),
                                 [e](const std::stop_token& stop) { return e->make(stop); });
    cache.emplace(name, clip);
    return clip;
}

std::vector<std::string> SoundBank::Names() {
    std::vector<std::string> names;
    for (const Entry& e : Entries())
        names.emplace_back(e.name);
    return names;
}

bool SoundBank::Loops(const std::string& name) {
    const Entry* e = FindEntry(name);
    return e && e->loop;
}

}  // namespace zv
