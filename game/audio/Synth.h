#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace zv {

/// The small synthesis kit every clip of the game is made with: oscillators, envelopes, noise,
/// filters, a delay and a reverb, and the buffer chores (mixing, fades, normalisation).
/// Everything is deterministic: the same calls give the same samples on every run.
class Synth {
  public:
    static constexpr int kRate = AudioClip::kDefaultSampleRate;
    using Buffer = std::vector<float>;

    enum class Wave { Sine, Triangle, Saw, Square };

    /// An oscillator with its own phase. Saw and square are band-limited with polyBLEP
    /// corrections at their edges and the triangle is integrated from that square, so high
    /// notes do not fold back into inharmonic whistles.
    class Osc {
      public:
        /// `phase` in cycles, [0, 1).
        explicit Osc(Wave wave, double phase = 0);
        /// The next sample at `hz`, about [-1, 1].
        float Next(double hz);

      private:
        float Square(double dt) const;
        Wave wave_;
        double phase_;
        float tri_;
    };

    /// A sine made by turning a phasor: exact and cheap per sample, optionally dying away
    /// exponentially (a struck mode). SetHz keeps the phase, for slow pitch changes such as a
    /// vibrato updated every few dozen samples.
    class Rotor {
      public:
        /// `tau` in seconds; 0 for a steady tone. `phase` in cycles.
        explicit Rotor(double hz, double tau = 0, double phase = 0);
        void SetHz(double hz);
        /// The next sample of sin; cos() and sin() read the current phase before it turns.
        float Next() {
            const float out = static_cast<float>(im_);
            const double re = re_ * stepRe_ - im_ * stepIm_;
            im_ = re_ * stepIm_ + im_ * stepRe_;
            re_ = re;
            return out;
        }
        double sin() const { return im_; }
        double cos() const { return re_; }

      private:
        double re_, im_, stepRe_ = 1, stepIm_ = 0, damp_;
    };

    /// exp(-t / tau) by repeated multiplication, one sample at a time, starting at 1.
    class Decay {
      public:
        explicit Decay(double tau);
        float Next() {
            const float out = static_cast<float>(value_);
            value_ *= factor_;
            return out;
        }

      private:
        double value_ = 1, factor_;
    };

    /// Deterministic noise from its own xorshift generator (never a device source), so a
    /// clip sounds the same on every run.
    class Noise {
      public:
        explicit Noise(uint32_t seed);
        uint32_t NextU32();
        /// Uniform in [-1, 1].
        float White();
        /// Uniform in [lo, hi].
        float Uniform(float lo, float hi);

      private:
        uint32_t state_;
    };

    /// A one-pole smoother: low-pass, or high-pass as its complement.
    class OnePole {
      public:
        explicit OnePole(double hz = 1000);
        void SetCutoff(double hz);
        float LowPass(float x);
        float HighPass(float x) { return x - LowPass(x); }

      private:
        float a_ = 0, z_ = 0;
    };

    /// A second-order filter (the usual cookbook forms). The Set* calls change the
    /// coefficients and keep the state, for filters that sweep.
    class Biquad {
      public:
        static Biquad LowPass(double hz, double q = 0.7071);
        static Biquad HighPass(double hz, double q = 0.7071);
        static Biquad BandPass(double hz, double q);
        void SetLowPass(double hz, double q = 0.7071);
        void SetHighPass(double hz, double q = 0.7071);
        /// Band-pass with unit gain at the centre.
        void SetBandPass(double hz, double q);
        float Process(float x);

      private:
        void Set(double b0, double b1, double b2, double a0, double a1, double a2);
        float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
        float z1_ = 0, z2_ = 0;
    };

    /// A feedback echo with a darkening low-pass in its loop; returns only the echoes.
    class Delay {
      public:
        Delay(double seconds, float feedback, double dampHz);
        float Process(float x);

      private:
        std::vector<float> line_;
        size_t pos_ = 0;
        float feedback_;
        OnePole damp_;
    };

    /// A small room: four damped combs into two all-passes. Returns only the reverberation.
    class Reverb {
      public:
        /// `size` in (0, 1) sets the decay; `damping` in [0, 1) dulls the tail.
        Reverb(float size, float damping);
        float Process(float x);

      private:
        struct Comb {
            std::vector<float> line;
            size_t pos = 0;
            float store = 0;
        };
        struct AllPass {
            std::vector<float> line;
            size_t pos = 0;
        };
        Comb combs_[4];
        AllPass allpasses_[2];
        float feedback_, damp_;
    };

    // -- pitches, envelopes and sweeps --

    /// The frequency of MIDI note `note` (69 is A4 at 440 Hz).
    static double Midi(double note);
    /// exp(-t / tau), 0 before t = 0.
    static float ExpDecay(double t, double tau);
    /// A raised-cosine attack of `attack` seconds, then exp(-t / tau).
    static float AttackDecay(double t, double attack, double tau);
    /// Attack, decay to `sustain`, hold until `gate` seconds, then release; linear segments.
    static float Adsr(double t, double attack, double decay, float sustain, double release,
                      double gate);
    /// From `from` to `to` over `duration` seconds along an exponential curve (equal musical
    /// steps per second), then holding `to`.
    static double SweepExp(double t, double from, double to, double duration);
    /// Smooth 0 to 1 over [0, 1].
    static float SmoothStep(float x);

    // -- buffers --

    static size_t Samples(double seconds);
    static Buffer Silence(double seconds);
    /// Adds `src × gain` into `dst` from sample `offset` on; with `wrap` the part past the end
    /// continues at the start (for loops), otherwise it is dropped.
    static void MixInto(Buffer& dst, const Buffer& src, size_t offset, float gain = 1,
                        bool wrap = false);
    static float Peak(const Buffer& b);
    /// Scales so that the largest magnitude is `peak` (a silent buffer stays silent).
    static void Normalize(Buffer& b, float peak);
    /// Gentle tanh saturation, keeping small signals at unit gain.
    static void Saturate(Buffer& b, float drive);
    /// Raised-cosine fades at both ends (the last sample ends at zero).
    static void FadeEdges(Buffer& b, double inSeconds, double outSeconds);
    /// The silent lead-in FinishOneShot puts before a one-shot.
    static constexpr double kLeadInSeconds = 0.003;
    /// Finishes a one-shot: a short silent lead-in, so a voice never starts on a step, fades
    /// at both ends and normalisation to `peak`.
    static void FinishOneShot(Buffer& b, float peak, double fadeOutSeconds = 0.03);

    /// Runs a stateful process (filter, echo, reverb) over `b` in place.
    template <class F>
    static void Process(Buffer& b, F&& process) {
        for (float& x : b)
            x = process(x);
    }
    /// Runs a stateful process over a looping buffer: first over the loop's end, so that the
    /// state at the start is the one the loop ends with, then over the whole buffer for real.
    /// The seam then sounds like the rest of the loop. `warmSeconds` is how much of the end
    /// the first pass needs: at least the process's memory (a reverb's tail); by default the
    /// whole loop.
    template <class F>
    static void ProcessLoop(Buffer& b, F&& process, double warmSeconds = -1) {
        const size_t warm = warmSeconds < 0 ? b.size() : std::min(b.size(), Samples(warmSeconds));
        for (size_t i = b.size() - warm; i < b.size(); ++i)
            (void)process(b[i]);
        for (float& x : b)
            x = process(x);
    }
};

}  // namespace zv
