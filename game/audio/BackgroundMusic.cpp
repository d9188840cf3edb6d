#include "game/audio/BackgroundMusic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "game/audio/Synth.h"

namespace zv {

namespace {

using Buffer = Synth::Buffer;
using Wave = Synth::Wave;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kEighth = 0.3;  // 100 beats a minute
constexpr int kBars = BackgroundMusic::kBars;
constexpr double kBar = 8 * kEighth;

struct Note {
    int slot;    // eighth within the bar
    int pitch;   // MIDI note
    int length;  // in eighths
};

// The chords, one per bar: C G Am F | C G Am F | F G Em Am | F G C G. Ending on G lets the
// loop fall back into C as a resolution rather than a restart.
struct Chord {
    int tones[3];  // close voicing around middle C
    int root;      // bass note
};
const Chord kC{{60, 64, 67}, 48}, kG{{59, 62, 67}, 43}, kAm{{60, 64, 69}, 45}, kF{{60, 65, 69}, 41},
    kEm{{59, 64, 67}, 40};
const Chord kChords[kBars] = {kC, kG, kAm, kF, kC, kG, kAm, kF, kF, kG, kEm, kAm, kF, kG, kC, kG};

// The tune: a question and answer over the first eight bars, a lift in the middle and a
// turn that walks down to the dominant.
const std::vector<Note> kMelody[kBars] = {
    {{0, 76, 2}, {2, 79, 2}, {4, 76, 1}, {5, 74, 1}, {6, 72, 2}},
    {{0, 74, 2}, {2, 71, 1}, {3, 74, 1}, {4, 79, 4}},
    {{0, 69, 1}, {1, 72, 1}, {2, 76, 2}, {4, 81, 2}, {6, 79, 2}},
    {{0, 77, 3}, {3, 76, 1}, {4, 72, 2}, {6, 74, 2}},
    {{0, 76, 2}, {2, 79, 2}, {4, 84, 2}, {6, 79, 2}},
    {{0, 83, 2}, {2, 81, 1}, {3, 79, 1}, {4, 74, 4}},
    {{0, 72, 1}, {1, 76, 1}, {2, 81, 2}, {4, 79, 1}, {5, 76, 1}, {6, 72, 2}},
    {{0, 77, 2}, {2, 81, 2}, {4, 79, 4}},
    {{0, 81, 3}, {3, 79, 1}, {4, 77, 2}, {6, 76, 2}},
    {{0, 74, 2}, {2, 79, 2}, {4, 83, 2}, {6, 81, 2}},
    {{0, 79, 3}, {3, 76, 1}, {4, 71, 2}, {6, 76, 2}},
    {{0, 72, 2}, {2, 76, 2}, {4, 81, 4}},
    {{0, 81, 2}, {2, 84, 2}, {4, 81, 1}, {5, 79, 1}, {6, 77, 2}},
    {{0, 79, 2}, {2, 74, 1}, {3, 76, 1}, {4, 77, 2}, {6, 74, 2}},
    {{0, 76, 2}, {2, 72, 2}, {4, 67, 2}, {6, 72, 2}},
    {{0, 74, 4}, {4, 71, 2}, {6, 74, 2}},
};

// Adds one voice into a looping bus: whatever runs past the end continues at the start.
// `voice(k)` gives the note's k-th sample.
template <class Voice>
void Place(Buffer& bus, double start, double length, Voice&& voice) {
    const size_t n = bus.size(), len = Synth::Samples(length);
    size_t j = Synth::Samples(start) % n;
    for (size_t k = 0; k < len; ++k) {
        bus[j] += voice(k);
        if (++j == n) j = 0;
    }
}

double Seconds(size_t k) {
    return static_cast<double>(k) / Synth::kRate;
}

// The rise of a struck note: a raised cosine over `attack` seconds, then 1.
float Attack(size_t k, double attack) {
    const double t = Seconds(k);
    return t >= attack ? 1.f
                       : static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / attack));
}

// A soft plucked bell: a sine with a fading octave, twelfth and double octave, and a slow
// vibrato that comes in on held notes.
void Lead(Buffer& bus, double start, double dur, int pitch, float vel) {
    const double hz = Synth::Midi(pitch);
    Synth::Rotor osc(hz);
    Synth::Decay body(0.9), octave(0.6), twelfth(0.3), top(0.12), release(0.08);
    const size_t gate = Synth::Samples(dur);
    Place(bus, start, dur + 0.5, [&](size_t k) {
        if (k % 32 == 0) {
            const double t = Seconds(k);
            osc.SetHz(hz * (1 + 0.003 * std::sin(kTwoPi * 5.2 * t) *
                                    Synth::SmoothStep(float((t - 0.2) / 0.3))));
        }
        // The overtones from the one phasor: sin 2p, sin 3p and sin 4p.
        const double s = osc.sin(), c = osc.cos(), s2 = 2 * s * c, c2 = 1 - 2 * s * s;
        osc.Next();
        const double x = s + 0.3 * octave.Next() * s2 + 0.1 * twelfth.Next() * s * (3 - 4 * s * s) +
                         0.05 * top.Next() * 2 * s2 * c2;
        const float env = Attack(k, 0.006) * body.Next() * (k < gate ? 1.f : release.Next());
        return vel * env * static_cast<float>(x);
    });
}

// A glockenspiel that doubles the tune an octave up in the second half of each phrase.
void Glock(Buffer& bus, double start, int pitch, float vel) {
    const double hz = Synth::Midi(pitch);
    Synth::Rotor fundamental(hz, 0.45), overtone(4 * hz, 0.08);
    Place(bus, start, 1.6, [&](size_t k) {
        return vel * Attack(k, 0.002) * (fundamental.Next() + 0.25f * overtone.Next());
    });
}

// The arpeggio: a short, rounded triangle pluck.
Buffer Pluck(int pitch) {
    Buffer b = Synth::Silence(0.7);
    Synth::Osc osc(Wave::Triangle, 0);
    Synth::OnePole lp(3500);
    Synth::Decay decay(0.16);
    const double hz = Synth::Midi(pitch);
    for (size_t k = 0; k < b.size(); ++k)
        b[k] = Attack(k, 0.003) * decay.Next() * lp.LowPass(osc.Next(hz));
    return b;
}

// The pad: two slightly detuned saws, darkened, swelling in and out over `dur` seconds.
Buffer Pad(int pitch, double dur) {
    Buffer b = Synth::Silence(dur + 0.7);
    Synth::Osc saw1(Wave::Saw, 0), saw2(Wave::Saw, 0.37);
    auto lp = Synth::Biquad::LowPass(1100, 0.6);
    const double hz = Synth::Midi(pitch), detune = std::pow(2.0, 5.0 / 1200);
    for (size_t k = 0; k < b.size(); ++k) {
        const float x = 0.5f * (saw1.Next(hz * detune) + saw2.Next(hz / detune));
        b[k] = Synth::Adsr(Seconds(k), 0.35, 0.6, 0.7f, 0.7, dur) * lp.Process(x);
    }
    return b;
}

// A round bass: a sine with a little second and third harmonic.
void Bass(Buffer& bus, double start, double dur, int pitch, float vel) {
    Synth::Rotor osc(Synth::Midi(pitch));
    Place(bus, start, dur + 0.1, [&](size_t k) {
        const double s = osc.sin(), c = osc.cos();
        osc.Next();
        const double x = s + 0.25 * 2 * s * c + 0.05 * s * (3 - 4 * s * s);
        return vel * Synth::Adsr(Seconds(k), 0.008, 0.25, 0.6f, 0.09, dur) * static_cast<float>(x);
    });
}

// The drums are struck once each and then laid in wherever they play, like a drum machine.
Buffer Kick(Synth::Noise& noise) {
    Buffer b = Synth::Silence(0.45);
    double phase = 0;
    Synth::OnePole lp(1500);
    for (size_t k = 0; k < b.size(); ++k) {
        const double t = Seconds(k);
        phase += (48 + 90 * std::exp(-t / 0.025)) / Synth::kRate;
        const float body =
            Synth::AttackDecay(t, 0.002, 0.14) * static_cast<float>(std::sin(kTwoPi * phase));
        b[k] = body + 0.12f * Synth::AttackDecay(t, 0.0005, 0.002) * lp.LowPass(noise.White());
    }
    Synth::FadeEdges(b, 0, 0.05);
    return b;
}

// A soft clap rather than a crisp snare: the music sits under the effects.
Buffer Snare(Synth::Noise& noise) {
    Buffer b = Synth::Silence(0.35);
    auto bp = Synth::Biquad::BandPass(1900, 0.8);
    for (size_t k = 0; k < b.size(); ++k) {
        const double t = Seconds(k);
        b[k] = Synth::AttackDecay(t, 0.002, 0.075) * bp.Process(noise.White()) +
               0.35f * Synth::AttackDecay(t, 0.001, 0.04) *
                   static_cast<float>(std::sin(kTwoPi * 195 * t));
    }
    Synth::FadeEdges(b, 0, 0.05);
    return b;
}

// A shaker: high noise with a little swell, gentler than a closed hat.
Buffer Shaker(Synth::Noise& noise) {
    Buffer b = Synth::Silence(0.14);
    auto hp = Synth::Biquad::HighPass(6000, 0.7);
    for (size_t k = 0; k < b.size(); ++k)
        b[k] = Synth::AttackDecay(Seconds(k), 0.008, 0.028) * hp.Process(noise.White());
    Synth::FadeEdges(b, 0, 0.03);
    return b;
}

// One sound laid into a bus at `at` (a sample of the loop) with gain `vel`; what runs past the
// end of the loop continues at its start.
struct Hit {
    const Buffer* sound;
    size_t at;
    float vel;
};

// Adds into `out`, which holds the loop's samples [from, from + out.size()), every hit that
// sounds there, in the order of `hits`: each sample gets the same sum, in the same order, as
// if the whole bus had been laid in at once.
void Sum(const std::vector<Hit>& hits, size_t total, size_t from, Buffer& out) {
    const size_t to = from + out.size();
    for (const Hit& h : hits) {
        const size_t len = h.sound->size();
        // The part before the end of the loop, then the part that wrapped to its start.
        const size_t spans[2][2] = {{h.at, std::min(h.at + len, total)},
                                    {0, h.at + len > total ? h.at + len - total : 0}};
        size_t first = 0;  // the sound's sample at the span's start
        for (const auto& span : spans) {
            const size_t a = std::max(span[0], from), b = std::min(span[1], to);
            for (size_t j = a; j < b; ++j)
                out[j - from] += h.vel * (*h.sound)[first + j - span[0]];
            first += span[1] - span[0];
        }
    }
}

struct LeadNote {
    double at, dur;
    int pitch;
    float vel;
    bool glock;  // the glockenspiel, an octave up, instead of the lead
};

struct BassNote {
    double at, dur;
    int pitch;
    float vel;
};

// The whole arrangement: every note and hit in the order it is laid in, and the drum and key
// sounds it reuses. Writing it down first lets each bus be made on its own, or piece by piece,
// with exactly the samples of laying everything in at once.
struct Score {
    Buffer kick, snare, shaker;
    // Plucks and pad notes sound alike wherever they recur, so each pitch is made once.
    std::map<int, Buffer> plucks, pads;
    std::vector<LeadNote> lead;
    std::vector<BassNote> bass;
    std::vector<Hit> keys, drums, clap;
};

Score Arrange(size_t total) {
    Score score;
    Synth::Noise human(0x5EED);
    Synth::Noise noise(0xD12E);
    score.kick = Kick(noise);
    score.snare = Snare(noise);
    score.shaker = Shaker(noise);
    auto hit = [&](std::vector<Hit>& bus, const Buffer& drum, double at, float vel) {
        bus.push_back({&drum, Synth::Samples(at) % total, vel});
    };
    auto once = [](std::map<int, Buffer>& made, int pitch, auto make) -> const Buffer& {
        auto it = made.find(pitch);
        if (it == made.end()) it = made.emplace(pitch, make(pitch)).first;
        return it->second;
    };
    // A few milliseconds of looseness and a little dynamics so the parts breathe.
    auto jitter = [&] { return human.Uniform(-0.004f, 0.004f); };
    auto accent = [&](float v) { return v * human.Uniform(0.88f, 1.0f); };
    const int arpOrder[8] = {0, 1, 2, 3, 2, 1, 2, 1};

    for (int bar = 0; bar < kBars; ++bar) {
        const double t0 = bar * kBar + 0.004;  // a hair after the seam, so the loop starts soft
        const Chord& chord = kChords[bar];
        for (const Note& n : kMelody[bar]) {
            const double at = t0 + n.slot * kEighth + jitter();
            score.lead.push_back({at, n.length * kEighth - 0.03, n.pitch,
                                  accent(n.slot % 2 == 0 ? 1.f : 0.8f), false});
            if (bar % 8 >= 4) score.lead.push_back({at, 0, n.pitch + 12, 0.18f, true});
        }
        for (int tone : chord.tones)
            hit(score.keys, once(score.pads, tone, [](int p) { return Pad(p, kBar - 0.1); }), t0,
                0.5f);
        const int arp[4] = {chord.tones[0], chord.tones[1], chord.tones[2], chord.tones[0] + 12};
        for (int s = 0; s < 8; ++s) {
            const float vel = accent(s % 2 == 0 ? 0.55f : 0.4f);
            hit(score.keys, once(score.plucks, arp[arpOrder[s]], Pluck),
                t0 + s * kEighth + jitter(), vel);
        }

        const int r = chord.root;
        score.bass.push_back({t0, 3 * kEighth - 0.05, r, 1.f});
        score.bass.push_back({t0 + 3 * kEighth, kEighth - 0.05, r, 0.7f});
        score.bass.push_back({t0 + 4 * kEighth, 2 * kEighth - 0.05, r + 7, 0.85f});
        score.bass.push_back({t0 + 6 * kEighth, 2 * kEighth - 0.05, r, 0.8f});

        hit(score.drums, score.kick, t0, 1.f);
        hit(score.drums, score.kick, t0 + 4 * kEighth, 0.85f);
        for (int s = 0; s < 8; ++s)
            hit(score.drums, score.shaker, t0 + s * kEighth, accent(s % 2 ? 0.09f : 0.05f));
        if (bar == kBars - 1) {
            // A little roll that hands the last bar back to the first.
            hit(score.clap, score.snare, t0 + 2 * kEighth, 1.f);
            for (int k = 0; k < 4; ++k)
                hit(score.clap, score.snare, t0 + (6 + 0.5 * k) * kEighth, 0.45f + 0.15f * k);
        } else {
            hit(score.clap, score.snare, t0 + 2 * kEighth, 1.f);
            hit(score.clap, score.snare, t0 + 6 * kEighth, 1.f);
        }
    }
    return score;
}

}  // namespace

std::vector<float> BackgroundMusic::Render(const std::stop_token& stop) {
    const size_t total = Synth::Samples(kSeconds);
    const Score score = Arrange(total);
    if (stop.stop_requested()) return {};

    // The tune and the bass are laid in whole; the bass in the buffer that becomes the mix.
    Buffer lead(total, 0.f), mix(total, 0.f);
    for (const LeadNote& n : score.lead) {
        if (n.glock)
            Glock(lead, n.at, n.pitch, n.vel);
        else
            Lead(lead, n.at, n.dur, n.pitch, n.vel);
    }
    for (const BassNote& n : score.bass)
        Bass(mix, n.at, n.dur, n.pitch, n.vel);
    if (stop.stop_requested()) return {};

    // Everything else is mixed a piece at a time: echoes on the tune, one room for everything
    // but the low end, and the mix of it all. The echo and the room run around the loop, so
    // that the seam sounds like the rest; the room first hears the loop's last 8 s.
    const double warmSeconds = 8;
    const size_t warm = std::min(total, Synth::Samples(warmSeconds));
    auto newDelay = [&] {
        Synth::Delay delay(3 * kEighth / 2, 0.32f, 2800);
        for (size_t i = total - warm; i < total; ++i)
            (void)delay.Process(lead[i]);
        return delay;
    };
    Synth::Reverb reverb(0.75f, 0.35f);
    constexpr size_t kPiece = 4096;
    Buffer keys, drums, clap;
    auto sumPiece = [&](size_t from, size_t len) {
        keys.assign(len, 0.f);
        drums.assign(len, 0.f);
        clap.assign(len, 0.f);
        Sum(score.keys, total, from, keys);
        Sum(score.drums, total, from, drums);
        Sum(score.clap, total, from, clap);
    };
    Synth::Delay delay = newDelay();
    for (size_t i = 0; i < total - warm; ++i)
        (void)delay.Process(lead[i]);
    for (size_t from = total - warm; from < total; from += kPiece) {
        const size_t len = std::min(kPiece, total - from);
        sumPiece(from, len);
        for (size_t k = 0; k < len; ++k) {
            const size_t i = from + k;
            const float echo = delay.Process(lead[i]);
            (void)reverb.Process(0.45f * lead[i] + 0.3f * echo + 0.6f * keys[k] + 0.4f * clap[k]);
        }
    }
    delay = newDelay();
    for (size_t from = 0; from < total; from += kPiece) {
        if (stop.stop_requested()) return {};
        const size_t len = std::min(kPiece, total - from);
        sumPiece(from, len);
        for (size_t k = 0; k < len; ++k) {
            const size_t i = from + k;
            const float echo = delay.Process(lead[i]);
            const float room =
                reverb.Process(0.45f * lead[i] + 0.3f * echo + 0.6f * keys[k] + 0.4f * clap[k]);
            mix[i] = 0.45f * lead[i] + 0.14f * echo + 0.2f * keys[k] + 0.5f * mix[i] +
                     0.42f * drums[k] + 0.16f * clap[k] + 0.35f * room;
        }
    }
    lead = Buffer();

    // No offset or rumble under the mix.
    auto hp = Synth::Biquad::HighPass(30, 0.7);
    Synth::ProcessLoop(
        mix, [&](float x) { return hp.Process(x); }, 1);
    Synth::Normalize(mix, 0.7f);
    return mix;
}

}  // namespace zv
