// The sound registry: its creation (switches, voices, music), Play and Stop under the switches,
// restarts, unknown names, lifetime across scenes, the game's default table, RollingBall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/AudioManager.h"
#include "game/audio/RollingBall.h"
#include "game/audio/SoundBank.h"

using namespace zv;

namespace {

std::shared_ptr<const AudioClip> Tone(const std::string& name, double seconds) {
    return AudioClip::Create(name, std::vector<float>(size_t(seconds * 44100), 0.1f));
}

Sound Entry(const std::string& name, double seconds, bool loop, float volume = 1, float pitch = 1) {
    Sound s;
    s.name = name;
    s.clip = Tone(name, seconds);
    s.volum = volume;
    s.pitch = pitch;
    s.loop = loop;
    return s;
}

// A headless engine: a mixer moved on by the frame clock, a world, an in-memory store.
class AudioManagerTest : public ::testing::Test {
  protected:
    AudioManagerTest() {
        Log::SetQuiet(true);
        world.SetService<Prefs>(&prefs);
        world.AddHook(Phase::EndOfFrame, [this] { mixer.Advance(world.unscaledDeltaTime()); });
    }
    ~AudioManagerTest() override { Log::SetQuiet(false); }

    static std::vector<Sound> Table() {
        return {Entry("background", 2, true, 0.4f), Entry("button", 0.2, false),
                Entry("fire", 1, true, 0.5f, 1.5f), Entry("bumperHit", 0.5, false, 0.8f)};
    }

    // Made as the loading scene makes it: the table is filled in before Awake.
    AudioManager* Create(std::vector<Sound> sounds = Table()) {
        world.BeginBatch();
        GameObject* o = GameObject::Create("AudioManager");
        auto* am = o->AddComponent<AudioManager>();
        am->sounds = std::move(sounds);
        world.EndBatch();
        return am;
    }

    static AudioSource* Voice(AudioManager* am, const std::string& name) {
        for (Sound& s : am->sounds)
            if (s.name == name) return s.source;
        return nullptr;
    }

    // The mix's level right now, without moving the voices on much.
    float Level() {
        auto out = mixer.Render(16);
        return out.empty() ? 0.f : std::abs(out[0]);
    }

    Mixer mixer{false};
    Prefs prefs;
    World world;
};

TEST_F(AudioManagerTest, FirstRunWritesBothSwitchesOnAndStartsTheMusic) {
    AudioManager* am = Create();
    EXPECT_EQ(AudioManager::instance, am);
    EXPECT_TRUE(am->gameObject()->keptAcrossScenes());
    EXPECT_EQ(prefs.GetInt("music", -1), 1);
    EXPECT_EQ(prefs.GetInt("sound", -1), 1);
    EXPECT_TRUE(am->musicOn);
    EXPECT_TRUE(am->soundOn);
    EXPECT_TRUE(Voice(am, "background")->isPlaying());
    EXPECT_FALSE(Voice(am, "fire")->isPlaying());

    // One voice per entry, on the registry's own object, set up from its entry.
    EXPECT_EQ(am->gameObject()->GetComponents<AudioSource>().size(), am->sounds.size());
    for (const Sound& s : am->sounds) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.source);
        EXPECT_EQ(s.source->gameObject(), am->gameObject());
        EXPECT_EQ(s.source->clip(), s.clip);
        EXPECT_FLOAT_EQ(s.source->volume(), s.volum);
        EXPECT_FLOAT_EQ(s.source->pitch(), s.pitch);
        EXPECT_EQ(s.source->loop(), s.loop);
    }
}

TEST_F(AudioManagerTest, StoredSwitchesAreReadAsOneForOnAndAnythingElseOff) {
    struct Case {
        std::optional<int> music, sound;
        bool musicOn, soundOn;
    };
    const Case cases[] = {
        {0, 1, false, true},
        {2, 1, false, true},
        {1, 0, true, false},
        {-1, 7, false, false},
        {std::nullopt, 0, true, false},
        {0, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "music " << c.music.value_or(99) << " sound " << c.sound.value_or(99));
        Prefs store;
        World w;
        w.SetService<Prefs>(&store);
        if (c.music) store.SetInt("music", *c.music);
        if (c.sound) store.SetInt("sound", *c.sound);
        w.BeginBatch();
        auto* am = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        am->sounds = Table();
        w.EndBatch();
        EXPECT_EQ(am->musicOn, c.musicOn);
        EXPECT_EQ(am->soundOn, c.soundOn);
        EXPECT_EQ(Voice(am, "background")->isPlaying(), c.musicOn);
        // A stored value is left as it was; only a missing one is written, as 1.
        EXPECT_EQ(store.GetInt("music"), c.music.value_or(1));
        EXPECT_EQ(store.GetInt("sound"), c.sound.value_or(1));
    }
}

TEST_F(AudioManagerTest, SoundOffGatesPlayButStopStillStops) {
    AudioManager* am = Create();
    am->Play("fire");
    world.Frames(12);
    AudioSource* fire = Voice(am, "fire");
    ASSERT_TRUE(fire->isPlaying());
    const float before = fire->time();
    EXPECT_GT(before, 0.2f);

    am->soundOn = false;
    am->Play("bumperHit");
    EXPECT_FALSE(Voice(am, "bumperHit")->isPlaying());
    am->Play("fire");  // neither restarts nor stops an effect already playing
    EXPECT_TRUE(fire->isPlaying());
    EXPECT_FLOAT_EQ(fire->time(), before);
    world.Frames(60);
    EXPECT_TRUE(fire->isPlaying()) << "a looping effect keeps playing with the switch off";

    am->Stop("fire");
    EXPECT_FALSE(fire->isPlaying());
    EXPECT_TRUE(Voice(am, "background")->isPlaying()) << "the effects switch leaves the music";
    am->Stop("background");
    EXPECT_FALSE(Voice(am, "background")->isPlaying());
}

TEST_F(AudioManagerTest, PlayingAnEntryAgainRestartsItsOneVoice) {
    prefs.SetInt("music", 0);  // keep the mix to the one effect
    AudioManager* am = Create();
    AudioSource* hit = Voice(am, "bumperHit");
    am->Play("bumperHit");
    // A restart fades what it cuts short over a few milliseconds; compare past that fade.
    mixer.Render(400);
    const float single = Level();
    EXPECT_GT(single, 0.05f);
    world.Frames(12);
    EXPECT_NEAR(hit->time(), 0.2f, 0.01f);
    am->Play("bumperHit");
    EXPECT_TRUE(hit->isPlaying());
    EXPECT_LT(hit->time(), 0.005f);
    mixer.Render(400);
    EXPECT_NEAR(Level(), single, 1e-4f) << "two copies are layered";
    world.Frames(31);  // 0.5 s after the restart the one-shot has ended
    EXPECT_FALSE(hit->isPlaying());
}

TEST_F(AudioManagerTest, PlayBackgroundMusicRestartsItAndObeysTheMusicSwitch) {
    AudioManager* am = Create();
    AudioSource* music = Voice(am, "background");
    world.Frames(30);
    EXPECT_NEAR(music->time(), 0.5f, 0.01f);
    am->PlayBackgroundMusic();
    EXPECT_LT(music->time(), 0.005f);
    EXPECT_TRUE(music->isPlaying());
    world.Frames(150);  // past its 2 s: it loops
    EXPECT_TRUE(music->isPlaying());

    // Turning the music off as the settings do, then a call while it is off.
    am->Stop("background");
    am->musicOn = false;
    am->PlayBackgroundMusic();
    EXPECT_FALSE(music->isPlaying());
    am->soundOn = false;  // the effects switch does not gate the music
    am->musicOn = true;
    am->PlayBackgroundMusic();
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioManagerTest, UnknownNamesDoNothingAndAreReportedOnce) {
    AudioManager* am = Create();
    Log::Capture capture;
    am->Play("BumperHit");  // names are case-sensitive
    am->Play("BumperHit");
    am->Stop("BumperHit");
    am->Play("whoosh");
    EXPECT_FALSE(Voice(am, "bumperHit")->isPlaying());
    EXPECT_EQ(capture.Lines().size(), 2u);
    EXPECT_TRUE(capture.Contains("'BumperHit'"));
    EXPECT_TRUE(capture.Contains("'whoosh'"));

    // Without a "background" entry the music call is as safe.
    Prefs store;
    World w;
    w.SetService<Prefs>(&store);
    w.BeginBatch();
    auto* bare = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    bare->sounds = {Entry("button", 0.2, false)};
    w.EndBatch();
    EXPECT_TRUE(capture.Contains("'background'"));
    bare->Play("button");
    EXPECT_TRUE(Voice(bare, "button")->isPlaying());
}

TEST_F(AudioManagerTest, ThePitchOfAnEntryIsUsedForwards) {
    struct Case {
        float given, used;
        bool logged;
    };
    const Case cases[] = {
        {1.5f, 1.5f, false}, {3.f, 3.f, false}, {-2.f, 2.f, true}, {0.f, 1.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Prefs store;
        World w;
        w.SetService<Prefs>(&store);
        Log::Capture capture;
        w.BeginBatch();
        auto* am = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        am->sounds = {Entry("background", 2, true), Entry("boing", 1, false, 1, c.given)};
        w.EndBatch();
        AudioSource* boing = Voice(am, "boing");
        EXPECT_FLOAT_EQ(boing->pitch(), c.used);
        EXPECT_EQ(capture.Contains("'boing' has pitch"), c.logged);
        am->Play("boing");
        w.AddHook(Phase::EndOfFrame, [&] { mixer.Advance(w.unscaledDeltaTime()); });
        w.Frames(6);  // 0.1 s of frames moves the clip on by 0.1 s × pitch
        EXPECT_NEAR(boing->time(), 0.1f * c.used, 0.01f);
    }
}

TEST_F(AudioManagerTest, ItSurvivesSceneLoadsAndClearsItsSlotWhenRemoved) {
    World::RegisterScene("AudioManagerTestScene", [](World& w) { w.CreateObject("scenery"); });
    AudioManager* am = Create();
    ASSERT_TRUE(world.LoadSceneNow("AudioManagerTestScene"));
    EXPECT_EQ(AudioManager::instance, am);
    EXPECT_TRUE(Voice(am, "background")->isPlaying());
    ASSERT_TRUE(world.LoadSceneNow("AudioManagerTestScene"));
    EXPECT_EQ(world.FindObjectOfType<AudioManager>(), am);

    // A second registry takes the slot; removing the first leaves it with the second.
    AudioManager* second = Create();
    EXPECT_EQ(AudioManager::instance, second);
    world.Destroy(am->gameObject());
    world.Frame();
    EXPECT_EQ(AudioManager::instance, second);
    world.Destroy(second->gameObject());
    world.Frame();
    EXPECT_EQ(AudioManager::instance, nullptr);
}

TEST_F(AudioManagerTest, TheDefaultTableRegistersEveryNameWithTheGamesClips) {
    const std::vector<std::string> names = {
        "background", "button", "fire",  "explosion", "boing", "bumperHit", "lid",
        "bigWin",     "gear",   "star1", "star2",     "star3", "giftSpin",  "ballRoll"};
    const auto table = AudioManager::DefaultSounds();
    ASSERT_EQ(table.size(), names.size());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto it = std::find_if(table.begin(), table.end(),
                               [&](const Sound& s) { return s.name == name; });
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->clip, SoundBank::Get(name));
        EXPECT_GT(it->volum, 0.f);
        EXPECT_LE(it->volum, 1.f);
        EXPECT_FLOAT_EQ(it->pitch, 1.f);
        EXPECT_EQ(it->loop, name == "background" || name == "fire" || name == "giftSpin");
        EXPECT_EQ(it->source, nullptr);
    }
    AudioManager* am = Create(table);
    EXPECT_TRUE(Voice(am, "background")->isPlaying());
    am->Play("star3");
    world.Frames(120);  // a one-shot ends, the loops go on
    EXPECT_FALSE(Voice(am, "star3")->isPlaying());
    EXPECT_TRUE(Voice(am, "background")->isPlaying());
    // Nothing is heard headless, so nothing was synthesised: the voices kept time on the
    // lengths the clips promise.
    for (const Sound& s : table)
        EXPECT_FALSE(s.clip->ready()) << s.name;
}

TEST_F(AudioManagerTest, RollingBallPlaysTheRollThroughTheRegistry) {
    GameObject* ballObject = GameObject::Create("ball");
    auto* ball = ballObject->AddComponent<RollingBall>();
    ball->PlayRollingBallSound();  // no registry yet: nothing happens

    AudioManager* am = Create({Entry("background", 2, true), Entry("ballRoll", 1, false)});
    EXPECT_TRUE(ball->CallOperation("PlayRollingBallSound"));
    EXPECT_TRUE(Voice(am, "ballRoll")->isPlaying());
    am->Stop("ballRoll");
    am->soundOn = false;
    ball->PlayRollingBallSound();
    EXPECT_FALSE(Voice(am, "ballRoll")->isPlaying());
}

}  // namespace
