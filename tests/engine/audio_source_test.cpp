// Audio sources on game objects, headless.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

using namespace zv;

TEST(AudioSource, VoiceStateFollowsTheFrameClockHeadless) {
    Mixer mixer(false);
    World w;
    w.AddHook(Phase::EndOfFrame, [&] { mixer.Advance(w.unscaledDeltaTime()); });
    auto clip = AudioClip::Create("beep", std::vector<float>(44100 / 2, 0.25f));  // 0.5 s
    GameObject* o = GameObject::Create("speaker");
    auto* src = o->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    w.Frames(20);
    EXPECT_TRUE(src->isPlaying());
    src->Play();  // restarts from the start
    EXPECT_FLOAT_EQ(src->time(), 0);
    w.Frames(31);
    EXPECT_FALSE(src->isPlaying());

    src->SetLoop(true);
    src->Play();
    w.Frames(120);
    EXPECT_TRUE(src->isPlaying());
    o->SetActive(false);  // a hidden source falls silent
    EXPECT_FALSE(src->isPlaying());
    o->SetActive(true);
    src->Play();
    w.Destroy(o);
    w.Frame();  // the voice goes with its object; nothing dangles
    EXPECT_EQ(w.objectCount(), 0u);
}
