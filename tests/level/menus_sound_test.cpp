// The sounds of level play through the registry: the sound switches and what they store, the
// click of a button, the pause menu, and which sound the ball's contacts make.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSettings.h"
#include "game/base/ButtonScript.h"
#include "game/level/play/LeftLid.h"
#include "game/level/play/PauseScript.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

class SoundTest : public LevelPlayFixture {
  protected:
    /// A registry with a short clip under each name the level plays.
    AudioManager* AddRegistry() {
        world.BeginBatch();
        auto* audio = world.CreateObject("Audio")->AddComponent<AudioManager>();
        for (const char* name : {"background", "button", "fire", "explosion", "boing", "bumperHit",
                                 "lid", "bigWin", "star1"}) {
            Sound s;
            s.name = name;
            s.clip = AudioClip::Create(name, std::vector<float>(4410, 0.1f));
            audio->sounds.push_back(s);
        }
        world.EndBatch();
        return audio;
    }
    static bool Playing(AudioManager* audio, const std::string& name) {
        for (const Sound& s : audio->sounds)
            if (s.name == name) return s.source && s.source->isPlaying();
        return false;
    }
    static void Silence(AudioManager* audio) {
        for (const Sound& s : audio->sounds)
            if (s.source) s.source->Stop();
    }
    GameObject* Marker(const std::string& name, bool active) {
        GameObject* o = world.CreateObject(name);
        o->SetActive(active);
        return o;
    }
};

TEST_F(SoundTest, TheSwitchesAreFlippedStoredAndShown) {
    AudioManager* audio = AddRegistry();
    ASSERT_TRUE(audio->musicOn && audio->soundOn);
    world.BeginBatch();
    auto* settings = world.CreateObject("Speaker")->AddComponent<SoundSettings>();
    settings->soundButton = Marker("Sound Switch", false);
    settings->musicButton = Marker("Music Switch", false);
    settings->X = Marker("X", false);
    settings->soundX = Marker("Sound X", false);
    settings->musicX = Marker("Music X", false);
    world.EndBatch();

    settings->ToggleSoundButtons();
    world.Frame();
    EXPECT_TRUE(settings->soundButton->activeSelf());
    EXPECT_TRUE(settings->musicButton->activeSelf());

    settings->ToggleMusic();
    EXPECT_FALSE(audio->musicOn);
    EXPECT_FALSE(Playing(audio, "background"));
    EXPECT_EQ(prefs.GetInt("music", -1), 0);
    EXPECT_TRUE(settings->musicX->activeSelf());
    world.Frame();
    EXPECT_FALSE(settings->X->activeSelf());  // effects are still on

    settings->ToggleSound();
    EXPECT_FALSE(audio->soundOn);
    EXPECT_EQ(prefs.GetInt("sound", -1), 0);
    EXPECT_TRUE(settings->soundX->activeSelf());
    world.Frame();
    EXPECT_TRUE(settings->X->activeSelf());

    settings->ToggleMusic();
    EXPECT_TRUE(audio->musicOn);
    EXPECT_TRUE(Playing(audio, "background"));
    EXPECT_EQ(prefs.GetInt("music", -1), 1);
    EXPECT_FALSE(settings->musicX->activeSelf());
    world.Frame();
    EXPECT_FALSE(settings->X->activeSelf());

    settings->ToggleSound();
    EXPECT_EQ(prefs.GetInt("sound", -1), 1);
    settings->ToggleSoundButtons();
    world.Frame();
    EXPECT_FALSE(settings->soundButton->activeSelf());
}

TEST_F(SoundTest, AButtonClicksOnlyWhileEffectsAreOn) {
    Build();
    AudioManager* audio = AddRegistry();
    goButton->AddComponent<ButtonScript>();
    world.Frame();
    auto press = [&] {
        Press(goButton->transform().position().xy());
        world.Frame();
        Release(goButton->transform().position().xy());
        world.Frame();
    };
    press();
    EXPECT_TRUE(Playing(audio, "button"));
    Silence(audio);
    audio->soundOn = false;
    press();
    EXPECT_FALSE(Playing(audio, "button"));
}

TEST_F(SoundTest, LeavingAPausedGameRunsTimeAgainAndLoadsTheMenu) {
    world.BeginBatch();
    auto* pause = world.CreateObject("Pause")->AddComponent<PauseScript>();
    pause->darckBackground = Marker("Dark", false);
    pause->menuButton = Marker("Menu", false);
    pause->continueButton = Marker("Continue", false);
    world.EndBatch();
    world.Frame();

    pause->PauseGame();
    EXPECT_EQ(world.timeScale(), 0);
    EXPECT_TRUE(pause->darckBackground->activeSelf());
    pause->Continue();
    EXPECT_EQ(world.timeScale(), 1);
    EXPECT_FALSE(pause->continueButton->activeSelf());

    pause->PauseGame();
    pause->MainMenu();
    EXPECT_EQ(world.timeScale(), 1);
    world.Frames(89);
    EXPECT_NE(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
    world.Frames(2);
    EXPECT_EQ(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
}

struct ContactCase {
    const char* what;
    const char* sound;     // played at the contact
    const char* notSound;  // never for this contact
};

class BallSoundTest : public SoundTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(BallSoundTest, TheBallSoundsByWhatItTouches) {
    const ContactCase c = GetParam();
    Build();
    AudioManager* audio = AddRegistry();
    world.Frame();
    const std::string what = c.what;
    if (what == "bumper") {
        gameplay->SpawnBumper({0.2f, 0, 0});
    } else if (what == "wall") {
        GameObject* floor = world.CreateObject("Floor", &canvasObj->transform());
        floor->transform().SetPosition({0, 0, 0});
        floor->AddComponent<EdgeCollider2D>()->SetPoints({{-100, 0}, {100, 0}});
    } else {
        AddHazard(what, {0, 0});
    }
    world.Frame();
    Silence(audio);
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return Ball() != nullptr; }));
    world.Frame();
    EXPECT_TRUE(Playing(audio, "fire"));

    ASSERT_TRUE(RunUntil([&] { return Playing(audio, c.sound); }, 240));
    EXPECT_FALSE(Playing(audio, c.notSound));
    if (what == "saw" || what == "tesla") {
        EXPECT_FALSE(Playing(audio, "fire"));
    }
}

INSTANTIATE_TEST_SUITE_P(Contacts, BallSoundTest,
                         ::testing::Values(ContactCase{"bumper", "boing", "bumperHit"},
                                           ContactCase{"wall", "bumperHit", "boing"},
                                           ContactCase{"saw", "explosion", "bumperHit"},
                                           ContactCase{"tesla", "explosion", "bumperHit"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SoundTest, TheLeftLidSoundsOnceAtTheStartOfEachMovement) {
    AudioManager* audio = AddRegistry();
    world.BeginBatch();
    GameObject* lidObj = world.CreateObject("Left Lid", &world.CreateObject("Cup")->transform());
    lidObj->transform().SetLocalPosition({-67, 40, 0});
    auto* lid = lidObj->AddComponent<LeftLid>();
    lid->open = 0.5f;
    lid->close = 0.5f;
    world.EndBatch();

    ASSERT_TRUE(RunUntil([&] { return Playing(audio, "lid"); }, 60));
    Silence(audio);
    // 125 frames of 1 unit from -67 to -192, then the frame that finds it open.
    int frames = FramesUntil([&] { return !lid->on; }, 200);
    EXPECT_EQ(frames, 125);
    EXPECT_FLOAT_EQ(lidObj->transform().localPosition().x, -192);
    EXPECT_FALSE(Playing(audio, "lid"));  // no second sound during the movement
    ASSERT_TRUE(RunUntil([&] { return Playing(audio, "lid"); }, 60));  // closing
    ASSERT_TRUE(RunUntil([&] { return lid->on; }, 200));
    EXPECT_FLOAT_EQ(lidObj->transform().localPosition().x, -67);

    // Stopped, it stays where it is.
    world.Frames(40);
    lid->moving = false;
    const float at = lidObj->transform().localPosition().x;
    world.Frames(60);
    EXPECT_EQ(lidObj->transform().localPosition().x, at);
}

}  // namespace
}  // namespace zv::test
