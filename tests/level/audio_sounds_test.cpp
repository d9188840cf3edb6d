// The synthesised sounds: every name renders, at a sane level, without clicks at the edges,
// loops without a seam, with a sensible length; no two sound alike; the same every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <set>
#include <thread>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "game/audio/SoundBank.h"
#include "game/audio/Synth.h"

using namespace zv;

namespace {

struct Expected {
    const char* name;
    bool loop;
    double minSeconds, maxSeconds;
};

// Every sound the game asks for, with the lengths that suit its use.
const Expected kSounds[] = {
    {"background", true, 30, 60},   {"button", false, 0.03, 0.25}, {"fire", true, 1, 8},
    {"explosion", false, 0.6, 1.6}, {"boing", false, 0.2, 0.9},    {"bumperHit", false, 0.05, 0.4},
    {"lid", false, 0.15, 0.7},      {"bigWin", false, 0.8, 3},     {"gear", false, 0.15, 0.8},
    {"star1", false, 0.4, 2},       {"star2", false, 0.4, 2},      {"star3", false, 0.4, 2},
    {"giftSpin", true, 0.5, 4},     {"ballRoll", false, 0.3, 1.5}, {"Sound/bombFuse", true, 0.5, 4},
    {"barrier", false, 1.5, 2.6},   {"whistle1", false, 0.6, 1.4}, {"whistle2", false, 0.6, 1.4},
    {"whistle3", false, 0.6, 1.4},  {"whistle4", false, 0.6, 1.4}, {"bang1", false, 1, 3},
    {"bang2", false, 1, 3},         {"bang3", false, 1, 3},        {"bang4", false, 1, 3},
};

using Samples = std::vector<float>;

// Each clip's length and a fingerprint (FNV-1a over the samples' bits) of the samples the game
// made when it still synthesised every clip whole, on the game's thread, before the first
// picture. Making them later, on the mixer's thread and the music a piece at a time, must not
// change a single sample.
struct Fingerprint {
    const char* name;
    size_t frames;
    uint64_t fnv;
};
const Fingerprint kWholeBufferSynthesis[] = {
    {"background", 1693440, 0x19ef0757ec62bbb3ull},
    {"button", 4101, 0x174d055c770593abull},
    {"fire", 176400, 0x80374810417dd2b4ull},
    {"explosion", 50847, 0x4b8c57fc3a69e173ull},
    {"boing", 22182, 0x59ed24baabc91be5ull},
    {"bumperHit", 8952, 0xe5bba62363f612aaull},
    {"lid", 15126, 0xb5630f17c15b26a7ull},
    {"bigWin", 83922, 0x2d664a3035931aa0ull},
    {"gear", 16008, 0x9bed973563f31009ull},
    {"star1", 46437, 0x88ec4a43b8167651ull},
    {"star2", 46437, 0x01c92250a29dec04ull},
    {"star3", 61872, 0x5378bd8f56449eddull},
    {"giftSpin", 88200, 0xe009a27af1bb6c6eull},
    {"ballRoll", 39822, 0x2f9aa833dd2e0b4eull},
    {"Sound/bombFuse", 66150, 0x2e2650a6eeeafbd9ull},
    {"barrier", 88332, 0x5f00aa7103c060a2ull},
    {"whistle1", 42027, 0x11454a6db65a3edeull},
    {"whistle2", 37617, 0xfc92b18992332bb0ull},
    {"whistle3", 46437, 0x278ac0e11171e93eull},
    {"whistle4", 39822, 0x3f01f35404a829f5ull},
    {"bang1", 72897, 0xc9c716995ce3a271ull},
    {"bang2", 55257, 0x2d5e8e386c75fa75ull},
    {"bang3", 90537, 0x1eedd45f706425b2ull},
    {"bang4", 64077, 0x7c8af61c7fc91bc8ull},
};

uint64_t FingerprintOf(const Samples& s) {
    uint64_t h = 1469598103934665603ull;
    for (float x : s) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

float PeakOf(const Samples& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(s[i]));
    return p;
}

double RmsOf(const Samples& s, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to; ++i)
        e += double(s[i]) * s[i];
    return std::sqrt(e / double(to - from));
}

// The step into sample p from the one before it, against the typical step around p, all
// read around the loop.
double RoughnessAt(const Samples& s, long p) {
    const long n = static_cast<long>(s.size());
    auto at = [&](long i) { return double(s[size_t(((i % n) + n) % n)]); };
    double local = 0;
    for (long k = 1; k < 256; ++k)
        local += std::pow(at(p - k) - at(p - k - 1), 2) + std::pow(at(p + k) - at(p + k - 1), 2);
    local = std::sqrt(local / 510);
    return std::abs(at(p) - at(p - 1)) / std::max(local, 1e-9);
}

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const auto step = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t j = 0; j < len / 2; ++j, w *= step) {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
            }
        }
    }
}

// The long-term spectrum in 24 bands spaced evenly in pitch from 50 Hz to 16 kHz, summing to 1.
std::vector<double> Spectrum(const Samples& s) {
    const size_t n = 1024;
    const int bands = 24;
    std::vector<double> out(bands, 0);
    for (size_t o = 0; o + n <= s.size(); o += n / 2) {
        std::vector<std::complex<double>> a(n);
        for (size_t i = 0; i < n; ++i)
            a[i] = s[o + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / n));
        Fft(a);
        for (size_t k = 1; k < n / 2; ++k) {
            const double hz = double(k) * 44100 / n;
            const int b = int(std::floor(bands * std::log(hz / 50) / std::log(16000.0 / 50)));
            if (b >= 0 && b < bands) out[b] += std::norm(a[k]);
        }
    }
    double total = 0;
    for (double x : out)
        total += x;
    for (double& x : out)
        x /= total;
    return out;
}

// The loudness over time in 20 ms steps (the first 2 s), relative to the loudest step.
std::vector<double> Envelope(const Samples& s) {
    const size_t w = 882;
    std::vector<double> e;
    for (size_t o = 0; o + w <= s.size() && e.size() < 100; o += w)
        e.push_back(RmsOf(s, o, o + w));
    const double top = *std::max_element(e.begin(), e.end());
    for (double& x : e)
        x /= top;
    return e;
}

}  // namespace

TEST(SoundBank, OffersExactlyTheGamesSounds) {
    std::set<std::string> expected;
    for (const Expected& e : kSounds)
        expected.insert(e.name);
    const auto names = SoundBank::Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size()) << "a name is listed twice";
    for (const Expected& e : kSounds)
        EXPECT_EQ(SoundBank::Loops(e.name), e.loop) << e.name;
}

TEST(SoundBank, EveryClipIsCleanLevelledAndSized) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        auto clip = SoundBank::Get(e.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_EQ(clip->name, e.name);
        EXPECT_GE(clip->lengthSeconds(), e.minSeconds);
        EXPECT_LE(clip->lengthSeconds(), e.maxSeconds);
        const Samples& s = clip->samples();
        ASSERT_GT(s.size(), 2000u);
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); }));
        const float peak = PeakOf(s, 0, s.size());
        EXPECT_LE(peak, 0.9f);
        EXPECT_GT(peak, 0.05f);
        const size_t edge = 88;  // 2 ms
        if (!e.loop) {
            EXPECT_LT(PeakOf(s, 0, edge), 0.02f) << "starts with a click";
            EXPECT_LT(PeakOf(s, s.size() - edge, s.size()), 0.02f) << "ends with a click";
            continue;
        }
        // A loop: the step from its last sample back to its first is an ordinary step, no
        // rougher than the roughest of many places inside the clip, and the level carries on.
        double meanStep = 0;
        for (size_t i = 1; i < s.size(); ++i)
            meanStep += std::abs(s[i] - s[i - 1]);
        meanStep /= double(s.size() - 1);
        EXPECT_LE(std::abs(s.front() - s.back()), 3 * meanStep);
        double roughest = 0;
        for (size_t p = 1000; p < s.size(); p += s.size() / 1000)
            roughest = std::max(roughest, RoughnessAt(s, long(p)));
        EXPECT_LE(RoughnessAt(s, 0), roughest);
        const size_t w = 441;  // 10 ms either side of the seam
        const double head = RmsOf(s, 0, w), tail = RmsOf(s, s.size() - w, s.size());
        EXPECT_LT(std::max(head, tail) / std::min(head, tail), 2.5);
        EXPECT_GT(std::min(head, tail), 0.01) << "the loop fades at its seam";
    }
}

TEST(SoundBank, NoTwoClipsSoundAlike) {
    std::vector<std::string> names;
    std::vector<std::vector<double>> spectra, envelopes;
    for (const Expected& e : kSounds) {
        auto clip = SoundBank::Get(e.name);
        ASSERT_TRUE(clip) << e.name;
        names.push_back(e.name);
        spectra.push_back(Spectrum(clip->samples()));
        envelopes.push_back(Envelope(clip->samples()));
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            double spectral = 0;
            for (size_t b = 0; b < spectra[i].size(); ++b)
                spectral += std::abs(spectra[i][b] - spectra[j][b]);
            const size_t m = std::max(envelopes[i].size(), envelopes[j].size());
            double temporal = 0;
            for (size_t k = 0; k < m; ++k) {
                const double a = k < envelopes[i].size() ? envelopes[i][k] : 0;
                const double b = k < envelopes[j].size() ? envelopes[j][k] : 0;
                temporal += std::abs(a - b);
            }
            EXPECT_GT(spectral + temporal / double(m), 0.1) << names[i] << " ~ " << names[j];
        }
}

TEST(SoundBank, SynthesisIsDeterministicAndMadeOnce) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        auto cached = SoundBank::Get(e.name);
        EXPECT_EQ(SoundBank::Get(e.name), cached) << "synthesised again instead of shared";
        auto fresh = SoundBank::Synthesise(e.name);
        ASSERT_TRUE(fresh && cached);
        EXPECT_NE(fresh, cached);
        EXPECT_TRUE(fresh->samples() == cached->samples());
    }
}

TEST(SoundBank, EveryClipKeepsTheLengthItPromisesBeforeItIsMade) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        auto fresh = SoundBank::Synthesise(e.name);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(SoundBank::Get(e.name)->frames(), fresh->samples().size());
    }
}

TEST(SoundBank, TheMixersThreadMakesEveryClipAsTheWholeBufferSynthesisDid) {
    ASSERT_EQ(std::size(kWholeBufferSynthesis), std::size(kSounds));
    // Playing voices ask the mixer's maker thread for their clips; nothing here reads samples
    // until every clip is ready, so none is made on this thread.
    Mixer mixer(false);
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (const Fingerprint& f : kWholeBufferSynthesis) {
        clips.push_back(SoundBank::Get(f.name));
        ASSERT_TRUE(clips.back()) << f.name;
        const VoiceId id = mixer.CreateVoice();
        mixer.SetClip(id, clips.back());
        mixer.Play(id);
    }
    mixer.Render(16);
    auto allReady = [&] {
        return std::all_of(clips.begin(), clips.end(), [](const auto& c) { return c->ready(); });
    };
    for (int i = 0; i < 6000 && !allReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(allReady());
    for (size_t i = 0; i < clips.size(); ++i) {
        const Fingerprint& f = kWholeBufferSynthesis[i];
        SCOPED_TRACE(f.name);
        const Samples& made = clips[i]->samples();
        EXPECT_EQ(made.size(), f.frames);
        EXPECT_EQ(FingerprintOf(made), f.fnv);
        EXPECT_TRUE(made == SoundBank::Synthesise(f.name)->samples());
    }
}

TEST(SoundBank, AnUnknownNameIsNullWithOneLogLine) {
    Log::SetQuiet(true);
    for (const char* name : {"explosions", "Button", "", "Sound/BombFuse"}) {
        Log::Capture capture;
        EXPECT_FALSE(SoundBank::Get(name)) << name;
        EXPECT_EQ(capture.Lines().size(), 1u) << name;
        EXPECT_TRUE(capture.Contains(std::string("'") + name + "'")) << name;
    }
    Log::SetQuiet(false);
}

// The loops' filters and room run around the loop; a smooth signal shows a seam that noisy
// clips would hide.
TEST(Synth, ProcessLoopStartsTheLoopInTheStateItEndsWith) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Synth::Noise rng(seed);
        Synth::Buffer dark(Synth::Samples(0.5)), room(Synth::Samples(3.0), 0.f);
        for (float& x : dark)
            x = rng.White();
        for (size_t i = 0; i < room.size(); i += 11025)
            room[i] = 1;  // a click every quarter second into a long tail
        auto lp = Synth::Biquad::LowPass(300);
        Synth::ProcessLoop(dark, [&](float x) { return lp.Process(x); });
        Synth::Reverb reverb(0.9f, 0.2f);
        Synth::ProcessLoop(
            room, [&](float x) { return reverb.Process(x); }, 2.0);
        for (const Synth::Buffer* b : {&dark, &room}) {
            double roughest = 0;
            for (size_t p = 1000; p < b->size(); p += 97)
                roughest = std::max(roughest, RoughnessAt(*b, long(p)));
            EXPECT_LE(RoughnessAt(*b, 0), roughest);
            EXPECT_LT(RoughnessAt(*b, 0), 3.0);
        }
    }
}
