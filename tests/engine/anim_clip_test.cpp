// What a clip writes on its targets, frame by frame, when an animator plays it in a world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Drawable.h"

namespace zv {
namespace {

// The tests look only at the alpha a graphic stores, so drawing is an empty override.
class TestGraphic : public Graphic {
  public:
    void Draw(RenderContext&) override {}
};

class ClipTest : public ::testing::Test {
  protected:
    // Quiet is switched by a static call and so outlives the fixture; without the call in
    // TearDown, later tests in the same program would run with it on.
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }

    World world;
    // Must stay below world: members are initialised in the order they are declared, and this
    // initialiser calls world.
    GameObject* root = world.CreateObject("Root");
};

TEST_F(ClipTest, PositionScaleAndAlphaAtKnownFrames) {
    GameObject* img = world.CreateObject("Img", &root->transform());
    auto* graphic = img->AddComponent<TestGraphic>();
    // x starts at 7 so that reading 0 later proves the track wrote it. z starts at 3 because
    // position keys have two components and must leave it alone.
    root->transform().SetLocalPosition({7, 0, 3});

    AnimationClip clip("Move", 1);
    // An empty path means the animator's own object, "Img" its child. Values run in a straight
    // line between keys: at frame 6, which is 0.1 s, y is 100 * 0.1 / 0.5 = 20, the x scale is 1 +
    // 2 * 0.1 = 1.2 and alpha is 1 - 0.1 / 0.25 = 0.6. Past its last key a track holds that key's
    // value, so alpha stays 0 from frame 15.
    clip.Position("", {{0, {0, 0}}, {0.5f, {0, 100}}})
        .Scale("", {{0, {1, 1}}, {1, {3, 2}}})
        .Alpha("Img", {{0, 1}, {0.25f, 0}});
    root->AddComponent<Animator>()->AddState("Move", clip);

    struct Row {
        int frame;
        float y, sx, sy, alpha;
    };
    // The first frame already advances the clip by 1/60 s.
    const std::vector<Row> rows = {
        {1, 100.f / 30, 1 + 2.f / 60, 1 + 1.f / 60, 1 - 4.f / 60},
        {6, 20, 1.2f, 1.1f, 0.6f},
        {15, 50, 1.5f, 1.25f, 0},
        {30, 100, 2, 1.5f, 0},
        {45, 100, 2.5f, 1.75f, 0},
        {90, 100, 3, 2, 0},  // held on the last frame
    };
    int done = 0;
    for (const Row& r : rows) {
        // Rows hold total frame counts and only the difference is run: the row for 15 adds 9
        // frames to the 6 already played. New rows must keep the rising order.
        world.Frames(r.frame - done);
        done = r.frame;
        SCOPED_TRACE("frame " + std::to_string(r.frame));
        Vec3 p = root->transform().localPosition();
        EXPECT_NEAR(p.x, 0, 1e-4f);
        EXPECT_NEAR(p.y, r.y, 1e-3f);
        EXPECT_EQ(p.z, 3);  // not animated, kept
        EXPECT_NEAR(root->transform().localScale().x, r.sx, 1e-4f);
        EXPECT_NEAR(root->transform().localScale().y, r.sy, 1e-4f);
        EXPECT_NEAR(graphic->alpha(), r.alpha, 1e-4f);
    }
}

TEST(AnimationTrackTest, EasingBetweenKeys) {
    struct Row {
        Ease ease;
        float t, value;
    };
    // EaseInOut follows 3tt - 2ttt: at 0.25 that is 0.1875 - 0.03125 = 0.15625, so 15.625 of 100.
    // Step keeps the earlier key until the later key's time is reached, and times outside the keys
    // give the nearest end key.
    const std::vector<Row> rows = {
        {Ease::Linear, 0.25f, 25},
        {Ease::Linear, 0.5f, 50},
        {Ease::EaseInOut, 0.25f, 15.625f},
        {Ease::EaseInOut, 0.5f, 50},
        {Ease::EaseInOut, 0.75f, 84.375f},
        {Ease::Step, 0.99f, 0},
        {Ease::Step, 1, 100},
        {Ease::Linear, -1, 0},
        {Ease::EaseInOut, 5, 100},
    };
    for (const Row& r : rows) {
        AnimationClip clip("c");
        clip.Angle("", {{1, 100}, {0, 0}}, r.ease);  // given out of order on purpose
        ASSERT_EQ(clip.tracks().size(), 1u);
        EXPECT_NEAR(clip.tracks()[0].Sample(r.t), r.value, 1e-4f)
            << "ease " << static_cast<int>(r.ease) << " at " << r.t;
    }
}

TEST(AnimationClipTest, LengthComesFromContentUnlessGiven) {
    AnimationClip open("Open");
    open.Alpha("", {{0, 0}, {0.4f, 1}}).Event(0.8f, "Done");
    // With no length given the latest content decides: the keys end at 0.4 but the event is at
    // 0.8.
    EXPECT_FLOAT_EQ(open.length(), 0.8f);
    AnimationClip longer("Long", 2);
    longer.Alpha("", {{0, 0}, {0.4f, 1}});
    EXPECT_FLOAT_EQ(longer.length(), 2);
    // B is added before A at the same time, so an order by name would show up as a failure.
    longer.Event(0.5f, "B").Event(0.5f, "A").Event(0.1f, "C");
    ASSERT_EQ(longer.events().size(), 3u);
    EXPECT_EQ(longer.events()[0].operation, "C");
    EXPECT_EQ(longer.events()[1].operation, "B");  // same time: kept in the order added
    EXPECT_EQ(longer.events()[2].operation, "A");
}

TEST_F(ClipTest, ActiveTrackStepsAndReachesHiddenObjects) {
    GameObject* glow = world.CreateObject("Glow", &root->transform());
    // The path lookup has to find inactive objects too, or a clip could never switch one on.
    glow->SetActive(false);
    AnimationClip clip("Glow", 1);
    clip.Active("Glow", {{0, 0}, {0.5f, 1}, {0.75f, 0}});
    root->AddComponent<Animator>()->AddState("Glow", clip);

    // 29 frames reach only 0.483 s, before the key at 0.5, so the value must still be exactly off
    // rather than on its way to 1.
    world.Frames(29);
    EXPECT_FALSE(glow->activeSelf());
    world.Frame();  // 0.5 s
    EXPECT_TRUE(glow->activeSelf());
    world.Frames(14);
    EXPECT_TRUE(glow->activeSelf());
    world.Frame();  // 0.75 s
    EXPECT_FALSE(glow->activeSelf());
}

TEST_F(ClipTest, AlphaOfTheTargetOrOfItsWholeSubtree) {
    for (bool subtree : {false, true}) {
        SCOPED_TRACE(subtree ? "subtree" : "target only");
        // A fresh world for each pass, so alpha written in one cannot carry over into the other.
        World w;
        GameObject* r = w.CreateObject("Root");
        GameObject* panel = w.CreateObject("Panel", &r->transform());
        GameObject* star = w.CreateObject("Star", &panel->transform());
        GameObject* glow = w.CreateObject("Glow", &star->transform());
        glow->SetActive(false);  // hidden graphics fade too, so they show at the right alpha
        auto* onPanel = panel->AddComponent<TestGraphic>();
        auto* onStar = star->AddComponent<TestGraphic>();
        auto* onGlow = glow->AddComponent<TestGraphic>();
        AnimationClip clip("Fade", 1);
        // A single key gives a constant value, so one frame is enough to see it.
        clip.Alpha("Panel", {{0, 0.5f}}, Ease::Linear, subtree);
        r->AddComponent<Animator>()->AddState("Fade", clip);
        w.Frame();
        EXPECT_FLOAT_EQ(onPanel->alpha(), 0.5f);
        EXPECT_FLOAT_EQ(onStar->alpha(), subtree ? 0.5f : 1);
        EXPECT_FLOAT_EQ(onGlow->alpha(), subtree ? 0.5f : 1);
    }
}

// Code that moves an animated object each frame loses for the animated properties only, and
// only while the current state's clip animates them.
class Mover : public Behaviour {
  public:
    void Update() override {
        transform().SetLocalAngle(45);
        transform().SetLocalPosition({5, 5, 0});
    }
};

TEST_F(ClipTest, AnimatedPropertyOverridesCodeWhileItsStatePlays) {
    root->AddComponent<Mover>();
    AnimationClip spin("Spin", 1, true);
    spin.Angle("", {{0, 0}, {1, 360}});
    auto* anim = root->AddComponent<Animator>();
    anim->AddState("Spin", spin).AddState("Still", AnimationClip("Still", 1));
    anim->AddTransition("Spin", "stop", "Still");

    world.Frames(15);
    // 15 frames are 0.25 s, a quarter of the 360 degrees. Mover set 45 in the same frame, so the
    // clip's value has to be written after Update.
    EXPECT_NEAR(root->transform().localAngle(), 90, 1e-3f);
    EXPECT_EQ(root->transform().localPosition(), Vec3(5, 5, 0));
    anim->SetTrigger("stop");
    world.Frame();
    EXPECT_EQ(anim->currentState(), "Still");
    // The empty "Still" clip writes no angle, so Mover's 45 stands in the very frame that takes
    // the transition.
    EXPECT_FLOAT_EQ(root->transform().localAngle(), 45);
}

TEST_F(ClipTest, MissingTargetLogsOneLineAndOtherTracksStillPlay) {
    Log::Capture log;
    AnimationClip clip("Pop", 1);
    clip.Alpha("Star2/Glow", {{0, 0}, {1, 1}}).Angle("", {{0, 0}, {1, 60}});
    root->AddComponent<Animator>()->AddState("Pop", clip);
    world.Frames(30);
    EXPECT_NEAR(root->transform().localAngle(), 30, 1e-3f);
    // The clip ran for 30 frames, so a missing target is reported once and not on each frame.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Animator on \"Root\": clip \"Pop\" has no object at \"Star2/Glow\"");
}

}  // namespace
}  // namespace zv
