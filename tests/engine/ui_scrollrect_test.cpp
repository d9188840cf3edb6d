#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace zv {
namespace {

// A 1000 x 1500 viewport in the middle of the screen (screen y 210..1710) with a full-width
// content hanging from its top edge. One screen unit is one canvas unit.
class ScrollScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        auto* canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
        GameObject* view = world.CreateObject("Scroll View", &canvas->transform());
        view->AddComponent<RectTransform>()->SetSizeDelta({1000, 1500});
        scroll = view->AddComponent<ScrollRect>();
        content = world.CreateObject("Content", &view->transform())->AddComponent<RectTransform>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 3000});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
    }
    void TearDown() override { Log::SetQuiet(false); }

    PointerEventData At(Vec2 screen) {
        PointerEventData e;
        e.position = screen;
        return e;
    }
    // Drags in `steps` moves of `step` screen units, one per frame, and releases.
    void Drag(Vec2 from, Vec2 step, int steps, bool release = true) {
        scroll->OnBeginDrag(At(from));
        Vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            p += step;
            scroll->OnDrag(At(p));
            world.Frame();
        }
        if (release) scroll->OnEndDrag(At(p));
    }
    float ContentY() { return content->transform().localPosition().y; }
    // Frames until the scroll view rests (at most `limit`); the number taken.
    int Settle(int limit = 600) {
        int n = 0;
        while (n < limit && (scroll->velocity().y != 0 || !AtRest())) {
            world.Frame();
            ++n;
        }
        return n;
    }
    // Whether the content covers the viewport: its top at or above 750, bottom at or below -750.
    bool WithinLimits() {
        float top = ContentY(), bottom = top - content->rect().height;
        return top >= 750 - 0.01f && bottom <= -750 + 0.01f;
    }
    bool AtRest() {
        float y = ContentY();
        world.Frame();
        return ContentY() == y;
    }

    World world;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollScene, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(ContentY(), 2250.f);  // the content's bottom on the viewport's bottom
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(ContentY(), 1500.f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
    content->SetSizeDelta({0, 1000});  // shorter than the viewport
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
}

TEST_F(ScrollScene, DragMovesTheContentByThePointerInItsParentsUnits) {
    Drag({500, 900}, {7, 50}, 6, false);
    EXPECT_FLOAT_EQ(ContentY(), 750.f + 300.f);
    EXPECT_FLOAT_EQ(content->transform().localPosition().x, 0.f) << "horizontal is off";
    EXPECT_TRUE(scroll->dragging());

    scroll->vertical = false;  // as a bumper does while it is dragged
    scroll->OnDrag(At({507 + 42, 1500}));
    EXPECT_FLOAT_EQ(ContentY(), 1050.f);
    scroll->vertical = true;
    scroll->OnDrag(At({549, 1550}));
    EXPECT_FLOAT_EQ(ContentY(), 1100.f) << "moves on from the pointer's last place";
    scroll->OnEndDrag(At({549, 1550}));
}

TEST_F(ScrollScene, ElasticPullPastTheTopGivesLessAndSpringsBack) {
    Drag({500, 1200}, {0, -40}, 10, false);  // pulls the content down by 400
    float pulled = 750.f - ContentY();
    EXPECT_GT(pulled, 0.f);
    EXPECT_LT(pulled, 400.f);
    scroll->OnEndDrag(At({500, 800}));
    Settle();
    EXPECT_NEAR(ContentY(), 750.f, 0.01f);
    EXPECT_EQ(scroll->velocity().y, 0.f);
}

TEST_F(ScrollScene, ClampedStopsAtTheLimit) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag({500, 300}, {0, 100}, 20);  // 2000 up, with 1500 to scroll
    EXPECT_FLOAT_EQ(ContentY(), 2250.f);
    Settle();
    EXPECT_FLOAT_EQ(ContentY(), 2250.f);
}

TEST_F(ScrollScene, InertiaGlidesAndSlowsByTheDecelerationRate) {
    content->SetSizeDelta({0, 100000});
    Drag({500, 300}, {0, 20}, 10);  // 20 units a frame: 1200 a second
    float released = ContentY();
    float v0 = scroll->velocity().y;
    EXPECT_GT(v0, 0.f);
    world.Frames(60);
    EXPECT_GT(ContentY(), released + 100) << "glides on after the release";
    EXPECT_NEAR(scroll->velocity().y / v0, 0.135f, 0.01f) << "one second later";
    Settle();
    EXPECT_EQ(scroll->velocity().y, 0.f);
    EXPECT_TRUE(WithinLimits());

    scroll->inertia = false;
    Drag({500, 300}, {0, 20}, 10);
    float stopped = ContentY();
    world.Frames(5);
    EXPECT_FLOAT_EQ(ContentY(), stopped) << "no glide without inertia";
}

TEST_F(ScrollScene, AFlingPastTheEndComesToRestAtTheLimit) {
    Drag({500, 300}, {0, 60}, 20);  // a fast fling: 1200 up, with 1500 to scroll
    Settle();
    EXPECT_EQ(scroll->velocity().y, 0.f);
    EXPECT_NEAR(ContentY(), 2250.f, 0.01f);
    EXPECT_TRUE(WithinLimits());
}

TEST_F(ScrollScene, ContentShorterThanTheViewportIsPinnedToTheTop) {
    content->SetSizeDelta({0, 1000});
    Drag({500, 300}, {0, 50}, 8);
    Settle();
    EXPECT_NEAR(ContentY(), 750.f, 0.01f);
}

TEST_F(ScrollScene, CodeThatMovesTheContentIsNotFought) {
    // Idle: code may put the content anywhere, even past the limits.
    content->transform().SetLocalPosition({0, -400, 0});
    world.Frames(30);
    EXPECT_FLOAT_EQ(ContentY(), -400.f);

    // Mid-drag: the drag goes on from where code put the content.
    content->transform().SetLocalPosition({0, 1000, 0});
    Drag({500, 500}, {0, 10}, 3, false);
    content->transform().SetLocalPosition({0, ContentY() + 100, 0});
    scroll->OnDrag(At({500, 580}));
    EXPECT_FLOAT_EQ(ContentY(), 1000.f + 30 + 100 + 50);
    scroll->OnEndDrag(At({500, 580}));
    Settle();
    EXPECT_EQ(scroll->velocity().y, 0.f);
    scroll->content()->SetLocalPosition({0, 5000, 0});
    world.Frames(30);
    EXPECT_FLOAT_EQ(ContentY(), 5000.f) << "the glide is over: limits no longer apply";
}

}  // namespace
}  // namespace zv
