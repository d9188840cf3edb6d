// A rect mask clips what its subtree draws and what the pointer can reach.
#include <gtest/gtest.h>

#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "support/RenderFixture.h"

using namespace zv;

namespace {

// Draws a button that sticks out of a viewport and taps it at chosen canvas points, with and
// without a mask, so that drawing and pointer reach are checked against the same geometry. The
// button is 300 high and centred at y 200, so it spans 50 to 350, while the viewport ends at 200.
// Hence y 150 lies inside both, and y 300 only in the button.
class MaskTest : public test::RenderFixture {
  protected:
    // A 400 x 400 viewport at the centre with a red 300 x 300 button half outside its top.
    void Build(bool masked) {
        canvas->AddComponent<Canvas>();
        view = world.CreateObject("view", &canvas->transform());
        auto* vr = view->AddComponent<RectTransform>();
        vr->SetSizeDelta({400, 400});
        if (masked) view->AddComponent<RectMask2D>();
        GameObject* b = world.CreateObject("button", &view->transform());
        auto* br = b->AddComponent<RectTransform>();
        br->SetSizeDelta({300, 300});
        br->SetAnchoredPosition({0, 200});
        b->AddComponent<Image>()->SetColor(Color::Rgb(255, 0, 0));
        b->AddComponent<Button>()->AddListener([this] { ++clicks; });
        world.Frame();
    }
    void Tap(Vec2 canvasPoint) {
        // Canvas points count from the centre, which is (540, 960) on the screen.
        Vec2 screen{540 + canvasPoint.x, 960 + canvasPoint.y};
        input.PointerDown(screen);
        input.PointerUp(screen);
        world.Frame();
    }
    // The world comes from the base class, so it exists before the router is constructed on it.
    InputRouter input{world};
    GameObject* view = nullptr;
    int clicks = 0;
};

TEST_F(MaskTest, TheMaskedPartIsNeitherDrawnNorPressable) {
    Build(true);
    Render();
    EXPECT_TRUE(test::ColorNear(AtCanvas({0, 150}), Color::Rgb(255, 0, 0)));  // inside
    EXPECT_TRUE(test::ColorNear(AtCanvas({0, 300}), Color::Black()));         // clipped
    Tap({0, 300});
    EXPECT_EQ(clicks, 0);
    Tap({0, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(MaskTest, WithoutAMaskTheWholeButtonShowsAndPresses) {
    Build(false);
    Render();
    EXPECT_TRUE(test::ColorNear(AtCanvas({0, 300}), Color::Rgb(255, 0, 0)));
    Tap({0, 300});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
