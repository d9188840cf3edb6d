// The sounds of level play through the registry: the sound switches and what they store, the
// click of a button, the pause menu, and which sound the ball's contacts make.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSettings.h"
#include "game/level/play/LeftLid.h"
#include "game/level/play/PauseScript.h"
#include "support/LevelPlayFixture.h"

namespace zv::test {
namespace {

// Each test builds a level, adds a registry, lets a frame run, then acts through real taps or the
// level's own code and asks which sounds play. Silence between two steps is what makes a later
// Playing mean a fresh start rather than a leftover.
class SoundTest : public LevelPlayFixture {
  protected:
    /// A registry with a short clip under each name the level plays.
    AudioManager* AddRegistry() {
        // The registry gets its whole list of sounds before the batch ends, so it is never left
        // half filled while the world runs. The world owns the object, and the returned pointer is
        // only borrowed.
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
    // Looks at the first entry of that name. A name missing from the list, or an entry that has no
    // source yet, also reads as not playing, so a check for silence means something only for a
    // name AddRegistry lists.
    static bool Playing(AudioManager* audio, const std::string& name) {
        for (const Sound& s : audio->sounds)
            if (s.name == name) return s.source && s.source->isPlaying();
        return false;
    }
    // Stops what is sounding now and leaves the switches alone, so later sounds can still start.
    static void Silence(AudioManager* audio) {
        for (const Sound& s : audio->sounds)
            if (s.source) s.source->Stop();
    }
};

TEST_F(SoundTest, TheSwitchesAreFlippedStoredAndShown) {
    Build();
    AudioManager* audio = AddRegistry();
    ASSERT_TRUE(audio->musicOn && audio->soundOn);
    world.Frame();
    // The speaker and its switches on the pause layer.
    Tap(Named("Pause Button"));
    auto* settings = world.FindObjectOfType<SoundSettings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->soundButton && settings->musicButton && settings->X && settings->soundX &&
                settings->musicX);
    EXPECT_FALSE(settings->soundButton->activeSelf());

    Tap(Named("Speaker"));
    EXPECT_TRUE(settings->soundButton->activeSelf());
    EXPECT_TRUE(settings->musicButton->activeSelf());

    // The four switch taps below go through every state: music off, both off, only effects off,
    // both on. The general X shows only while both are off; musicX and soundX each follow their
    // own switch.
    Tap(settings->musicButton.get());
    EXPECT_FALSE(audio->musicOn);
    EXPECT_FALSE(Playing(audio, "background"));
    // The default of -1 tells a stored 0 from a value never written.
    EXPECT_EQ(prefs.GetInt("music", -1), 0);
    EXPECT_TRUE(settings->musicX->activeSelf());
    EXPECT_FALSE(settings->X->activeSelf());  // effects are still on

    Tap(settings->soundButton.get());
    EXPECT_FALSE(audio->soundOn);
    EXPECT_EQ(prefs.GetInt("sound", -1), 0);
    EXPECT_TRUE(settings->soundX->activeSelf());
    EXPECT_TRUE(settings->X->activeSelf());

    Tap(settings->musicButton.get());
    EXPECT_TRUE(audio->musicOn);
    EXPECT_TRUE(Playing(audio, "background"));
    EXPECT_EQ(prefs.GetInt("music", -1), 1);
    EXPECT_FALSE(settings->musicX->activeSelf());
    EXPECT_FALSE(settings->X->activeSelf());

    Tap(settings->soundButton.get());
    EXPECT_EQ(prefs.GetInt("sound", -1), 1);
    Tap(Named("Speaker"));
    EXPECT_FALSE(settings->soundButton->activeSelf());
}

TEST_F(SoundTest, AButtonClicksOnlyWhileEffectsAreOn) {
    Build({.allowance = 3});
    AudioManager* audio = AddRegistry();
    world.Frame();
    Tap(bumperButton);
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 1);
    EXPECT_TRUE(Playing(audio, "button"));
    // Without this the click of the first tap could still be sounding and be taken for one from
    // the second.
    Silence(audio);
    audio->soundOn = false;
    Tap(bumperButton);
    // The second bumper proves that the tap reached the button, so the missing click comes from
    // the switch and not from a missed press.
    EXPECT_EQ(Count(Constants::BUMPER_TAG), 2);
    EXPECT_FALSE(Playing(audio, "button"));
}

TEST_F(SoundTest, LeavingAPausedGameRunsTimeAgainAndLoadsTheMenu) {
    Build();
    auto* pause = world.FindObjectOfType<PauseScript>();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->darckBackground && pause->menuButton && pause->continueButton);
    world.Frame();

    Tap(Named("Pause Button"));
    EXPECT_EQ(world.timeScale(), 0);
    EXPECT_TRUE(pause->darckBackground->activeSelf());
    Tap(pause->continueButton.get());
    EXPECT_EQ(world.timeScale(), 1);
    EXPECT_FALSE(pause->continueButton->activeSelf());

    Tap(Named("Pause Button"));
    Tap(pause->menuButton.get());
    // Time runs again at the tap itself, while the level is still the active scene.
    EXPECT_EQ(world.timeScale(), 1);
    // 1.5 s from the release, whose frame was the last of the tap.
    world.Frames(88);
    // At 60 frames a second 1.5 s is 90 frames. The tap's last frame and the 88 above make 89, so
    // the menu must not be there yet; two more frames go past the mark.
    EXPECT_NE(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
    world.Frames(2);
    EXPECT_EQ(world.activeSceneName(), Constants::MAIN_MENU_SCENE);
}

// One contact and the sounds expected of it. The text in `what` picks the obstacle and also
// becomes the test's name, so it must be unique and hold only letters and digits.
struct ContactCase {
    const char* what;
    const char* sound;     // played at the contact
    const char* notSound;  // never for this contact
};

class BallSoundTest : public SoundTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(BallSoundTest, TheBallSoundsByWhatItTouches) {
    const ContactCase c = GetParam();
    const std::string what = c.what;
    // What lies under the drop at world height 0: a wall, a saw, a live barrier, or a bumper.
    LevelSpec level;
    // Level fields count height from the board's bottom, so 10 here is world height 0. The bumper
    // case matches none of these lines and keeps the plain level; its bumper is spawned later, in
    // world coordinates.
    if (what == "wall") level.fields = R"("walls": [{"points": [[-1.04, 10], [1.04, 10]]}])";
    if (what == "saw") level.fields = R"("saws": [{"position": [0, 10]}])";
    if (what == "tesla")
        level.fields = R"("barriers": [{"from": [-2, 10], "to": [2, 10], "delay": 0}])";
    Build(level);
    AudioManager* audio = AddRegistry();
    world.Frame();
    // A little to the side of the drop, so the ball meets the bumper off its centre.
    if (what == "bumper") gameplay->SpawnBumper({0.2f, 0, 0});
    world.Frame();
    // Clears whatever the set-up started, so that every sound found from here on belongs to the
    // drop.
    Silence(audio);
    gameplay->CalculateScroll();
    ASSERT_TRUE(RunUntil([&] { return Ball() != nullptr; }));
    world.Frame();
    EXPECT_TRUE(Playing(audio, "fire"));

    // The wait ends on the first frame the expected sound plays, and the other sound is ruled out
    // at that same moment, before a later contact could add it.
    ASSERT_TRUE(RunUntil([&] { return Playing(audio, c.sound); }, 240));
    EXPECT_FALSE(Playing(audio, c.notSound));
    // A saw or a live barrier must also cut off the ball's own firing sound. For a wall or a
    // bumper that sound is not checked.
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
    Build({.cupFields = R"("lids": true, "lidOpen": 0.5, "lidClose": 0.5)"});
    AudioManager* audio = AddRegistry();
    GameObject* lidObj = win->leftLid.get();
    ASSERT_NE(lidObj, nullptr);
    auto* lid = lidObj->GetComponent<LeftLid>();
    ASSERT_NE(lid, nullptr);
    EXPECT_FLOAT_EQ(lidObj->transform().localPosition().x, -67);

    ASSERT_TRUE(RunUntil([&] { return Playing(audio, "lid"); }, 60));
    // Needed for the check after the movement: with the opening sound stopped, a lid that sounded
    // again on its way would be heard.
    Silence(audio);
    // 125 frames of 1 unit from -67 to -192, then the frame that finds it open.
    int frames = FramesUntil([&] { return !lid->on; }, 200);
    EXPECT_EQ(frames, 125);
    EXPECT_FLOAT_EQ(lidObj->transform().localPosition().x, -192);
    EXPECT_FALSE(Playing(audio, "lid"));  // no second sound during the movement
    // The opening sound was stopped above, so this one can only be the start of the way back.
    ASSERT_TRUE(RunUntil([&] { return Playing(audio, "lid"); }, 60));  // closing
    ASSERT_TRUE(RunUntil([&] { return lid->on; }, 200));
    EXPECT_FLOAT_EQ(lidObj->transform().localPosition().x, -67);

    // Stopped, it stays where it is.
    world.Frames(40);
    // The 40 frames outlast the half second the lid rests closed, about 30 frames, so it is
    // stopped partway through opening. The position is compared exactly, since even the smallest
    // step would mean it still moves.
    lid->moving = false;
    const float at = lidObj->transform().localPosition().x;
    world.Frames(60);
    EXPECT_EQ(lidObj->transform().localPosition().x, at);
}

}  // namespace
}  // namespace zv::test
