#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace zv {
namespace {

constexpr int kRate = AudioClip::kDefaultSampleRate;

std::shared_ptr<const AudioClip> Constant(float value, size_t samples) {
    return AudioClip::Create("constant", std::vector<float>(samples, value));
}

// Sample i holds i * slope, so any sample read or interpolated shows where the voice is.
std::shared_ptr<const AudioClip> Ramp(size_t samples, float slope) {
    std::vector<float> s(samples);
    for (size_t i = 0; i < samples; ++i)
        s[i] = static_cast<float>(i) * slope;
    return AudioClip::Create("ramp", std::move(s));
}

// The left channel of a render; the checks below also compare it with the right one.
std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> left;
    for (size_t i = 0; i < stereo.size(); i += Mixer::kChannels)
        left.push_back(stereo[i]);
    return left;
}

std::vector<float> RampSamples(size_t samples, float slope) {
    std::vector<float> s(samples);
    for (size_t i = 0; i < samples; ++i)
        s[i] = static_cast<float>(i) * slope;
    return s;
}

// The recipe of a clip made later that holds its samples back until the test opens the gate
// (or the maker is asked to stop), and counts how often, and on which thread, it ran.
struct Gate {
    std::mutex mutex;
    std::condition_variable_any opened;
    bool open = false;
    std::atomic<int> runs{0};
    std::thread::id lastThread;

    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    std::thread::id LastThread() {
        std::lock_guard lock(mutex);
        return lastThread;
    }
    AudioClip::Recipe Recipe(std::vector<float> samples) {
        return [this, samples](const std::stop_token& stop) {
            std::unique_lock lock(mutex);
            ++runs;
            lastThread = std::this_thread::get_id();
            opened.wait(lock, stop, [this] { return open; });
            return samples;
        };
    }
};

template <class F>
bool WaitFor(F done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }

    VoiceId PlayingVoice(std::shared_ptr<const AudioClip> clip, bool loop = false) {
        VoiceId id = mixer.CreateVoice();
        mixer.SetClip(id, std::move(clip));
        mixer.SetLoop(id, loop);
        mixer.Play(id);
        return id;
    }

    Mixer mixer{false};
};

TEST_F(MixerTest, OneShotPlaysForItsLengthThenStops) {
    VoiceId id = PlayingVoice(Constant(0.1f, kRate / 2));  // 0.5 s
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_FLOAT_EQ(mixer.Time(id), 0.f);
    mixer.Advance(0.49);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.Time(id), 0.49f, 1e-4f);
    mixer.Advance(0.02);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_FLOAT_EQ(mixer.Time(id), 0.f);
}

TEST_F(MixerTest, LoopingVoiceWrapsAndKeepsPlaying) {
    VoiceId id = PlayingVoice(Constant(0.1f, kRate / 2), /*loop=*/true);
    mixer.Advance(1.3);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.Time(id), 0.3f, 1e-4f);

    // Rendering past the end wraps too, reading the clip's start again.
    VoiceId ramp = PlayingVoice(Ramp(100, 0.001f), /*loop=*/true);
    mixer.SetMute(id, true);
    std::vector<float> out = Left(mixer.Render(250));
    EXPECT_TRUE(mixer.IsPlaying(ramp));
    EXPECT_FLOAT_EQ(out[99], 0.099f);
    EXPECT_FLOAT_EQ(out[100], 0.f);
    EXPECT_FLOAT_EQ(out[249], 0.049f);
}

TEST_F(MixerTest, PlayRestartsFromTheStart) {
    VoiceId id = PlayingVoice(Constant(0.1f, kRate));
    mixer.Advance(0.6);
    mixer.Play(id);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_FLOAT_EQ(mixer.Time(id), 0.f);
    // It now lasts a full second from the restart, not the 0.4 s that were left.
    mixer.Advance(0.9);
    EXPECT_TRUE(mixer.IsPlaying(id));

    mixer.Advance(0.2);
    ASSERT_FALSE(mixer.IsPlaying(id));
    mixer.Play(id);  // and again after it ended
    EXPECT_TRUE(mixer.IsPlaying(id));
}

// A stopped sound fades out over a few milliseconds rather than stopping dead (a click), then
// the voice is silent.
TEST_F(MixerTest, StopFadesOutQuicklyThenSilencesAndRewinds) {
    VoiceId id = PlayingVoice(Constant(0.5f, kRate), /*loop=*/true);
    mixer.Advance(0.3);
    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_FLOAT_EQ(mixer.Time(id), 0.f);
    std::vector<float> out = mixer.Render(1024);
    EXPECT_GT(out[0], 0.4f);
    for (size_t f = 1; f < 1024; ++f)
        ASSERT_LE(out[f * 2], out[(f - 1) * 2]) << "the fade never rises, frame " << f;
    for (size_t f = 400; f < 1024; ++f)
        ASSERT_EQ(out[f * 2], 0.f) << "silent once the fade is over, frame " << f;
}

// Restarting a playing sound fades the old one out under the new start.
TEST_F(MixerTest, ARestartFadesTheOldSoundOut) {
    std::vector<float> ramp(kRate);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.6f * static_cast<float>(i) / kRate;
    VoiceId id = PlayingVoice(AudioClip::Create("ramp", ramp), /*loop=*/false);
    mixer.Render(kRate / 2);  // halfway: the ramp is at 0.3
    mixer.Play(id);           // the new start is silent: only the fading tail sounds
    std::vector<float> out = mixer.Render(512);
    EXPECT_NEAR(out[0], 0.3f, 0.02f);
    EXPECT_LT(out[300 * 2], 0.01f);
}

// The duration scales with 1 / pitch, whether the game advances the voice or the mix does.
TEST_F(MixerTest, PitchScalesTheDuration) {
    const size_t samples = kRate / 10;  // 0.1 s at pitch 1
    for (float pitch : {0.5f, 1.f, 2.f, 3.f}) {
        SCOPED_TRACE(pitch);
        const size_t frames = static_cast<size_t>(std::lround(samples / pitch));
        for (bool rendered : {false, true}) {
            SCOPED_TRACE(rendered ? "Render" : "Advance");
            VoiceId id = mixer.CreateVoice();
            mixer.SetClip(id, Constant(0.1f, samples));
            mixer.SetPitch(id, pitch);
            mixer.Play(id);
            const size_t before = frames - 3, after = 4;
            if (rendered) {
                mixer.Render(before);
            } else {
                mixer.Advance(static_cast<double>(before) / kRate);
            }
            EXPECT_TRUE(mixer.IsPlaying(id));
            if (rendered) {
                mixer.Render(after);
            } else {
                mixer.Advance(static_cast<double>(after) / kRate);
            }
            EXPECT_FALSE(mixer.IsPlaying(id));
            mixer.DestroyVoice(id);
        }
    }
}

TEST_F(MixerTest, PitchInterpolatesBetweenSamples) {
    const float slope = 0.01f;
    VoiceId id = mixer.CreateVoice();
    mixer.SetClip(id, Ramp(20, slope));
    mixer.SetPitch(id, 0.5f);
    mixer.Play(id);
    std::vector<float> out = Left(mixer.Render(30));
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_NEAR(out[k], 0.5f * static_cast<float>(k) * slope, 1e-6f) << "frame " << k;
    }

    // Looping, the half step past the last sample leans towards the first one, not to silence.
    mixer.SetClip(id, AudioClip::Create("two", {0.4f, 0.1f}));
    mixer.SetLoop(id, true);
    mixer.Play(id);
    out = Left(mixer.Render(6));
    const float expected[] = {0.4f, 0.25f, 0.1f, 0.25f, 0.4f, 0.25f};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-6f) << "frame " << k;
}

TEST_F(MixerTest, OneShotEndsExactlyAtItsLastSample) {
    VoiceId id = PlayingVoice(Constant(0.5f, 100));
    std::vector<float> stereo = mixer.Render(150);
    std::vector<float> out = Left(stereo);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(out[i], 0.5f) << i;
    for (size_t i = 100; i < 150; ++i)
        ASSERT_EQ(out[i], 0.f) << i;
    for (size_t i = 0; i < stereo.size(); i += 2)
        ASSERT_EQ(stereo[i], stereo[i + 1]);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

struct LevelCase {
    const char* name;
    float volumeA, volumeB, master;
    bool muteB;
    float expected;  // with voice A at 0.2 and voice B at 0.3
};

TEST_F(MixerTest, VoicesSumWithVolumeMuteAndMaster) {
    const LevelCase cases[] = {
        {"sum", 1.f, 1.f, 1.f, false, 0.5f},
        {"volume", 0.5f, 1.f, 1.f, false, 0.4f},
        {"silent voice", 0.f, 1.f, 1.f, false, 0.3f},
        {"volume clamped", 3.f, -1.f, 1.f, false, 0.2f},
        {"mute", 1.f, 1.f, 1.f, true, 0.2f},
        {"master", 1.f, 1.f, 0.5f, false, 0.25f},
        {"master off", 1.f, 1.f, 0.f, false, 0.f},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer m(false);
        VoiceId a = m.CreateVoice(), b = m.CreateVoice();
        m.SetClip(a, Constant(0.2f, 1000));
        m.SetClip(b, Constant(0.3f, 1000));
        m.SetVolume(a, c.volumeA);
        m.SetVolume(b, c.volumeB);
        m.SetMute(b, c.muteB);
        m.SetMasterVolume(c.master);
        m.Play(a);
        m.Play(b);
        std::vector<float> out = m.Render(16);
        for (float s : out)
            ASSERT_NEAR(s, c.expected, 1e-6f);
        // A muted voice is not heard but its time runs on.
        EXPECT_TRUE(m.IsPlaying(b));
        EXPECT_NEAR(m.Time(b), 16.f / kRate, 1e-7f);
    }
}

TEST_F(MixerTest, SoftClipStaysInRangeAndMonotonic) {
    // One voice sweeps from -4 to 4, well past full scale in both directions.
    const size_t n = 8001;
    std::vector<float> sweep(n);
    for (size_t i = 0; i < n; ++i)
        sweep[i] = -4.f + 8.f * static_cast<float>(i) / (n - 1);
    PlayingVoice(AudioClip::Create("sweep", sweep));
    std::vector<float> out = Left(mixer.Render(n));
    for (size_t i = 0; i < n; ++i) {
        ASSERT_LE(std::fabs(out[i]), 1.f) << "input " << sweep[i];
        if (i > 0) {
            ASSERT_GE(out[i], out[i - 1]) << "input " << sweep[i];
        }
        if (std::fabs(sweep[i]) <= 0.5f) {
            ASSERT_FLOAT_EQ(out[i], sweep[i]);
        }
    }
    // Full scale bends below 1 rather than squaring off there, and symmetrically.
    const size_t full = 5000;  // input 1.0
    ASSERT_FLOAT_EQ(sweep[full], 1.f);
    EXPECT_GT(out[full], 0.9f);
    EXPECT_LT(out[full], 0.99f);
    EXPECT_FLOAT_EQ(out[n - 1 - full], -out[full]);

    // Many loud voices together stay in range too.
    Mixer loud(false);
    for (int i = 0; i < 12; ++i) {
        VoiceId id = loud.CreateVoice();
        loud.SetClip(id, Constant(0.9f, 64));
        loud.Play(id);
    }
    for (float s : loud.Render(64))
        ASSERT_LE(std::fabs(s), 1.f);
}

TEST_F(MixerTest, VoiceDestroyedWhilePlaying) {
    VoiceId gone = PlayingVoice(Constant(0.2f, 1000), /*loop=*/true);
    VoiceId kept = PlayingVoice(Constant(0.3f, 1000), /*loop=*/true);
    mixer.DestroyVoice(gone);
    EXPECT_FALSE(mixer.IsValid(gone));
    for (float s : mixer.Render(32))
        ASSERT_FLOAT_EQ(s, 0.3f);

    // The freed slot goes to a new voice; the old id must not reach it.
    VoiceId fresh = mixer.CreateVoice();
    EXPECT_EQ(fresh.index, gone.index);
    EXPECT_FALSE(fresh == gone);
    mixer.SetClip(gone, Constant(0.4f, 1000));
    mixer.Play(gone);
    mixer.SetVolume(gone, 0.f);
    mixer.DestroyVoice(gone);
    EXPECT_FALSE(mixer.IsPlaying(gone));
    EXPECT_EQ(mixer.Time(gone), 0.f);
    EXPECT_TRUE(mixer.IsValid(fresh));
    EXPECT_EQ(mixer.Clip(fresh), nullptr);
    EXPECT_FLOAT_EQ(mixer.Volume(fresh), 1.f);
    EXPECT_TRUE(mixer.IsPlaying(kept));
}

TEST_F(MixerTest, NullOrEmptyClipPlaysNothing) {
    VoiceId id = PlayingVoice(Constant(0.5f, 1000));
    ASSERT_TRUE(mixer.IsPlaying(id));
    mixer.SetClip(id, nullptr);  // clearing a playing voice's clip stops it
    EXPECT_FALSE(mixer.IsPlaying(id));
    mixer.Play(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    mixer.Advance(1.0);
    for (float s : mixer.Render(32))
        ASSERT_EQ(s, 0.f);

    mixer.SetClip(id, AudioClip::Create("empty", {}));
    mixer.SetLoop(id, true);
    mixer.Play(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    for (float s : mixer.Render(32))
        ASSERT_EQ(s, 0.f);
}

TEST_F(MixerTest, BadValuesAreRefusedWithOneLine) {
    VoiceId id = mixer.CreateVoice();
    mixer.SetPitch(id, 1.5f);
    for (float bad : {0.f, -1.f, NAN, INFINITY}) {
        Log::Capture log;
        mixer.SetPitch(id, bad);
        EXPECT_EQ(log.Lines().size(), 1u) << bad;
        EXPECT_FLOAT_EQ(mixer.Pitch(id), 1.5f) << bad;
    }
    Log::Capture log;
    mixer.SetVolume(id, 0.7f);
    mixer.SetVolume(id, NAN);
    EXPECT_FLOAT_EQ(mixer.Volume(id), 0.7f);
    EXPECT_EQ(log.Lines().size(), 1u);

    // A clip with NaN samples and no sample rate is repaired rather than poisoning the mix.
    log.Clear();
    auto clip = AudioClip::Create("broken", {0.25f, NAN, 0.25f}, 0);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(clip->sampleRate, kRate);
    PlayingVoice(clip);
    std::vector<float> out = Left(mixer.Render(3));
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.f);
}

TEST(AudioClipLater, IsMadeOnceOnFirstNeedWithTheLengthItPromised) {
    Gate gate;
    gate.Open();
    auto clip = AudioClip::Later("later", 1000, gate.Recipe(RampSamples(1000, 0.001f)));
    EXPECT_EQ(clip->frames(), 1000u);
    EXPECT_FLOAT_EQ(clip->lengthSeconds(), 1000.f / kRate);
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(gate.runs, 0);

    // Readers on several threads at once: one makes it, the others wait for it.
    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            if (clip->samples() == RampSamples(1000, 0.001f)) ++right;
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(right, 4);
    EXPECT_TRUE(clip->ready());
    EXPECT_TRUE(clip->Make());
    EXPECT_EQ(clip->samples().size(), 1000u);
    EXPECT_EQ(gate.runs, 1);
}

TEST(AudioClipLater, ARecipeThatBreaksItsPromiseIsHeldToIt) {
    Log::SetQuiet(true);
    struct Case {
        const char* what;
        std::vector<float> made, kept;
        size_t lines;
    };
    const Case cases[] = {
        {"short", {0.5f, 0.5f}, {0.5f, 0.5f, 0.f, 0.f}, 1},
        {"long", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
        {"not finite", {0.5f, NAN, INFINITY, 0.5f}, {0.5f, 0.f, 0.f, 0.5f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Capture log;
        auto clip = AudioClip::Later("broken", 4, [&](const std::stop_token&) { return c.made; });
        EXPECT_EQ(clip->samples(), c.kept);
        EXPECT_EQ(log.Lines().size(), c.lines);
        EXPECT_TRUE(log.Contains("'broken'"));
    }
    Log::SetQuiet(false);
}

TEST(AudioClipLater, AMakingThatIsStoppedLeavesTheClipUnmade) {
    Gate gate;
    auto clip = AudioClip::Later("later", 8, gate.Recipe(std::vector<float>(8, 0.25f)));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(clip->Make(stop.get_token()));
    EXPECT_FALSE(clip->ready());
    gate.Open();
    EXPECT_EQ(clip->samples(), std::vector<float>(8, 0.25f));
    EXPECT_EQ(gate.runs, 2);
}

TEST_F(MixerTest, AVoiceWaitsSilentAtItsStartUntilItsClipIsMade) {
    Gate gate;
    auto clip = AudioClip::Later("late", 1000, gate.Recipe(RampSamples(1000, 0.001f)));
    VoiceId id = PlayingVoice(clip);
    EXPECT_TRUE(mixer.IsPlaying(id));
    // The mix asks the maker thread for the clip and goes on without it.
    for (float s : Left(mixer.Render(256)))
        ASSERT_EQ(s, 0.f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_FLOAT_EQ(mixer.Time(id), 0.f);
    ASSERT_TRUE(WaitFor([&] { return gate.runs == 1; }));
    EXPECT_NE(gate.LastThread(), std::this_thread::get_id());

    gate.Open();
    clip->samples();  // waits for the maker thread
    // From its first sample, coming in over a few milliseconds: no step into the sound.
    std::vector<float> out = Left(mixer.Render(600));
    EXPECT_EQ(out[0], 0.f);
    for (size_t i = 1; i < 256; ++i) {
        ASSERT_LT(out[i], 0.001f * static_cast<float>(i)) << i;
        ASSERT_GT(out[i], out[i - 1]) << i;
    }
    for (size_t i = 256; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], 0.001f * static_cast<float>(i)) << i;
    EXPECT_NEAR(mixer.Time(id), 600.f / kRate, 1e-6f);
}

TEST_F(MixerTest, HeadlessTimeRunsOnAClipThatIsNotMade) {
    Gate gate;
    auto clip = AudioClip::Later("unheard", kRate / 2, gate.Recipe({}));
    VoiceId id = PlayingVoice(clip);
    mixer.Advance(0.3);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.Time(id), 0.3f, 1e-4f);
    mixer.Advance(0.3);
    EXPECT_FALSE(mixer.IsPlaying(id)) << "ended at its promised length";
    EXPECT_EQ(gate.runs, 0) << "nothing is heard headless, so nothing is made";
    EXPECT_FALSE(clip->ready());
}

TEST(MixerMakerTest, AMixerThatGoesGivesUpTheClipItIsMaking) {
    Gate gate;
    auto clip = AudioClip::Later("late", 64, gate.Recipe(std::vector<float>(64, 0.5f)));
    {
        Mixer mixer(false);
        VoiceId id = mixer.CreateVoice();
        mixer.SetClip(id, clip);
        mixer.Play(id);
        mixer.Render(16);
        ASSERT_TRUE(WaitFor([&] { return gate.runs == 1; }));
    }
    EXPECT_FALSE(clip->ready());
    gate.Open();
    EXPECT_EQ(clip->samples(), std::vector<float>(64, 0.5f)) << "made again by its next reader";
}

// SDL's dummy driver plays into nothing, so this touches no audio device.
TEST(MixerMakerTest, WithADeviceClipsAreMadeAheadOffTheCallersThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetQuiet(true);
    Mixer mixer(true);
    Log::SetQuiet(false);
    if (!mixer.HasDevice()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    Gate gate;
    gate.Open();
    auto clip = AudioClip::Later("ahead", 64, gate.Recipe(std::vector<float>(64, 0.5f)));
    VoiceId id = mixer.CreateVoice();
    mixer.SetClip(id, clip);  // not played: made anyway, so that it is ready when it is
    ASSERT_TRUE(WaitFor([&] { return clip->ready(); }));
    EXPECT_NE(gate.LastThread(), std::this_thread::get_id());
    EXPECT_EQ(gate.runs, 1);
}

TEST(MixerCurrentTest, ConstructorTakesTheSlotDestructorClearsIt) {
    EXPECT_EQ(Mixer::Current(), nullptr);
    {
        Mixer mixer(false);
        EXPECT_EQ(Mixer::Current(), &mixer);
        EXPECT_FALSE(mixer.HasDevice());
    }
    EXPECT_EQ(Mixer::Current(), nullptr);
}

}  // namespace
}  // namespace zv
