// The in-level controls over the real level scenes, measured in scene coordinates: where a new
// bumper appears and what a press on it does, and what of the board the controls may cover (no
// level's cup, no barrier post).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Constants.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Gameplay.h"

namespace zv {
namespace {

// The world rectangle of a UI object.
Rect WorldRect(GameObject* o) {
    auto* rt = o->GetComponent<RectTransform>();
    std::array<Vec2, 4> c = rt->WorldCorners();
    Vec2 lo = c[0], hi = c[0];
    for (Vec2 p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.x, b.x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

Rect Union(const Rect& a, const Rect& b) {
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 hi{std::max(a.max().x, b.max().x), std::max(a.max().y, b.max().y)};
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 ScreenOf(Vec2 world) {
    return {540 + world.x * 96, 960 + world.y * 96};
}

class Hud : public ::testing::Test {
  protected:
    void Open(int level) {
        Log::SetQuiet(true);
        engine.emplace();
        ASSERT_TRUE(w().LoadSceneNow("Level" + std::to_string(level)));
        gameplay = w().FindObjectOfType<Gameplay>();
        ASSERT_NE(gameplay, nullptr);
    }
    World& w() { return engine->world(); }
    void WaitForControls() {
        for (int i = 0; i < 900 && gameplay->starting; ++i)
            w().Frame();
        ASSERT_FALSE(gameplay->starting);
        w().Frame();
    }
    // Every control of the HUD that is shown, with its name.
    std::vector<std::pair<std::string, Rect>> Controls() {
        std::vector<std::pair<std::string, Rect>> out;
        for (const char* name : {"Top Bar", "Go Button", "Bumper Button", "Boost Button",
                                 "Fast Replay", "Pause Button", "Badge"})
            if (GameObject* o = w().FindByName(name)) out.push_back({name, WorldRect(o)});
        // The count on the boost button.
        if (GameObject* boost = w().FindByName("Boost Button"))
            if (Transform* c = boost->transform().Find("Count"))
                out.push_back({"Boost Count", WorldRect(c->gameObject())});
        return out;
    }
    void Tap(Vec2 world) {
        engine->input().PointerDown(ScreenOf(world));
        w().Frame();
        engine->input().PointerUp(ScreenOf(world));
        w().Frame();
    }

    std::optional<Engine> engine;
    Gameplay* gameplay = nullptr;
};

TEST_F(Hud, OnEveryLevelANewBumperLandsClearOfTheControlsAndTakesTheNextPress) {
    for (int level : LevelFile::Available()) {
        SCOPED_TRACE("level " + std::to_string(level));
        Open(level);
        WaitForControls();
        if (gameplay->bumperText == 0) continue;
        GameObject* button = w().FindByName("Bumper Button");
        Tap(button->transform().position().xy());
        std::vector<GameObject*> bumpers = w().FindGameObjectsWithTag(Constants::BUMPER_TAG);
        ASSERT_EQ(bumpers.size(), 1u);
        GameObject* bumper = bumpers[0];
        const Vec2 at = bumper->transform().position().xy();
        const float r =
            bumper->GetComponent<CircleCollider2D>()->radius() * bumper->transform().lossyScale().x;
        const Rect disc{at.x - r, at.y - r, 2 * r, 2 * r};
        EXPECT_GE(disc.x, -5.625f);
        EXPECT_LE(disc.max().y, 10.f);
        for (const auto& [name, rect] : Controls())
            EXPECT_EQ(Overlap(disc, rect), 0.f) << "the new bumper lies under " << name;

        // A press on it takes the bumper, not a control: it follows the finger.
        engine->input().PointerDown(ScreenOf(at));
        w().Frame();
        engine->input().PointerMove(ScreenOf(at + Vec2{1.5f, 2.f}));
        w().Frames(3);
        engine->input().PointerUp(ScreenOf(at + Vec2{1.5f, 2.f}));
        w().Frame();
        EXPECT_FALSE(w().FindByName("Boost Drawer")) << "the press opened the boost drawer";
        EXPECT_GT(bumper->transform().position().y, at.y + 1.f) << "the bumper was not dragged";
        if (HasFailure()) return;
    }
}

// What the controls cover of a level's cup: its bowl (with the lids open) over its whole slide,
// with the board at its lowest screen; and of its barrier posts with the board at its top.
TEST_F(Hud, NoControlCoversAnyLevelsCupOrItsBarrierPosts) {
    for (int level : LevelFile::Available()) {
        SCOPED_TRACE("level " + std::to_string(level));
        Open(level);
        w().Frame();  // the board at -10: the cup in view
        GameObject* cup = w().FindWithTag(Constants::WIN_TAG);
        ASSERT_NE(cup, nullptr);
        const Transform& ct = cup->transform();
        // The bowl in the cup's own units: the walls' box, and the lids at their open places.
        Rect bowl{-122, -52, 244, 130};
        if (ct.Find("Left Lid")) bowl = Union(bowl, {-192 - 65, 71, 2 * (192 + 65), 30});
        auto toWorld = [&](const Rect& r, float x) {
            const Vec2 a = ct.TransformPoint(r.min()), b = ct.TransformPoint(r.max());
            const float dx = x - ct.position().x;
            return Rect{std::min(a.x, b.x) + dx, std::min(a.y, b.y), std::fabs(b.x - a.x),
                        std::fabs(b.y - a.y)};
        };
        Rect box = toWorld(bowl, ct.position().x);
        for (const char* corner : {"Cup Left", "Cup Right"})
            if (GameObject* m = w().FindByName(corner))
                box = Union(box, toWorld(bowl, m->transform().position().x));
        const float area = box.width * box.height;
        for (const auto& [name, rect] : Controls())
            EXPECT_EQ(Overlap(box, rect) / area, 0.f) << "share of the cup under " << name;

        WaitForControls();  // the board at its top
        const Rect bar = WorldRect(w().FindByName("Top Bar"));
        for (GameObject* barrier : w().FindGameObjectsWithTag(Constants::TESLA_TAG))
            for (const char* end : {"Post A", "Post B"}) {
                Transform* post = barrier->transform().Find(end);
                const float r = post->gameObject()->GetComponent<CircleCollider2D>()->radius() *
                                post->lossyScale().x;
                const Vec2 p = post->position().xy();
                EXPECT_LE(p.y + r, bar.y) << barrier->name() << " " << end << " under the bar";
            }
        if (HasFailure()) return;
    }
}

// With the advert banner shown (the game's own house banner loads in a default build), the
// level is drawn whole below it: the bar stays where it lies without a banner, on the board's
// upper edge, and neither the banner nor the bar hides the start mark.
TEST_F(Hud, WithTheBannerShownTheLevelIsDrawnWholeBelowIt) {
    Open(5);
    WaitForControls();
    const Rect barAlone = WorldRect(w().FindByName("Top Bar"));

    ASSERT_TRUE(w().LoadSceneNow("Loading"));
    ASSERT_TRUE(w().LoadSceneNow("Level5"));
    gameplay = w().FindObjectOfType<Gameplay>();
    auto banner = [&]() -> GameObject* {
        GameObject* b = w().FindByName("Ad Banner");
        Transform* pic = b ? b->transform().Find("Banner") : nullptr;
        return pic && pic->gameObject()->activeInHierarchy() ? pic->gameObject() : nullptr;
    };
    for (int i = 0; i < 600 && !banner(); ++i)
        w().Frame();
    ASSERT_NE(banner(), nullptr);
    WaitForControls();

    auto onScreen = [](const Rect& r) {
        const Vec2 a = Canvas::WorldToScreen(r.min()), b = Canvas::WorldToScreen(r.max());
        return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    const Rect bannerOnScreen = onScreen(WorldRect(banner()));
    EXPECT_NEAR(bannerOnScreen.max().y, 1920, 1) << "the banner lies along the top edge";
    const Rect view = onScreen({-5.625f, -10, 11.25f, 20});
    EXPECT_LE(view.max().y, bannerOnScreen.y + 0.5f) << "the board's top lies under the banner";
    EXPECT_GE(view.y, -0.5f);

    const Rect bar = WorldRect(w().FindByName("Top Bar"));
    EXPECT_NEAR(bar.y, barAlone.y, 1e-3f) << "the bar moved down over the board";
    EXPECT_NEAR(bar.height, barAlone.height, 1e-3f);
    GameObject* mark = w().FindWithTag(Constants::BALL_START_POS_TAG);
    ASSERT_NE(mark, nullptr);
    const float markTop = mark->transform().position().y + 50 * mark->transform().lossyScale().y;
    EXPECT_LE(markTop, bar.y) << "the start mark lies under the bar";

    // Pointing agrees with drawing: a tap where Go is drawn drops the ball.
    GameObject* go = w().FindByName("Go Button");
    const Vec2 at = Canvas::WorldToScreen(go->transform().position().xy());
    engine->input().PointerDown(at);
    w().Frame();
    engine->input().PointerUp(at);
    w().Frame();
    EXPECT_TRUE(gameplay->playing);
}

// Where the ball comes back in on the lowest screen is shown there, in view under the top bar;
// a two-screen level opens on its cup and rests there before it scrolls up to the drop.
TEST_F(Hud, TheReentryPointShowsUnderTheBarAndTheOpeningRestsOnTheCup) {
    for (int level : LevelFile::Available()) {
        SCOPED_TRACE("level " + std::to_string(level));
        Open(level);
        w().Frame();
        GameObject* board = w().FindWithTag(Constants::SCROLL_CONTAINER_TAG);
        ASSERT_NEAR(board->transform().position().y, -10, 1e-3f) << "the lowest screen first";
        GameObject* marker = w().FindWithTag(Constants::GEAR_CONTAINER_TAG);
        ASSERT_NE(marker, nullptr);
        const Vec2 at = marker->transform().position().xy();
        const float half = 40 * marker->transform().lossyScale().y;  // its 80-unit arrow
        const Rect bar = WorldRect(w().FindByName("Top Bar"));
        EXPECT_LE(at.y + half, bar.y) << "the re-entry arrow lies under the top bar";
        EXPECT_GE(at.y - half, -10.f);
        EXPECT_GE(at.x - half, -5.625f);
        EXPECT_LE(at.x + half, 5.625f);

        if (LevelFile::Load(LevelFile::PathFor(level))->screens < 2) continue;
        // The cup stays in view for a good second after the screen has faded in (0.45 s).
        w().Frames(90);
        EXPECT_NEAR(board->transform().position().y, -10, 1e-3f) << "scrolled away at once";
        WaitForControls();
        EXPECT_LE(gameplay->top->transform().position().y, Gameplay::kTopInView);
    }
}

}  // namespace
}  // namespace zv
