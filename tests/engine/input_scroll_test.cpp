#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/input/PointerEventData.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace zv {
namespace {

// Turns the scroll view's vertical scrolling off while it is held, as a bumper does.
class Grab : public Behaviour {
  public:
    ScrollRect* scroll = nullptr;
    int drags = 0;
    void OnPointerDown(const PointerEventData&) override { scroll->vertical = false; }
    void OnPointerDrag(const PointerEventData&) override { ++drags; }
    void OnPointerUp(const PointerEventData&) override { scroll->vertical = true; }
};

// A list of level buttons: a 1000 x 1500 scroll view in the middle of the screen (screen y
// 210..1710) with a 4000-tall content hanging from its top, one screen unit per canvas unit.
class ListScene : public ::testing::Test {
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
        content->SetSizeDelta({0, 4000});
        scroll->SetContent(content);
        // Level 1's button 100 below the content's top: screen (540, 1610).
        GameObject* obj = world.CreateObject("Level1", &content->transform());
        auto* rt = obj->AddComponent<RectTransform>();
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetSizeDelta({300, 150});
        rt->SetAnchoredPosition({0, -100});
        obj->AddComponent<Image>();
        level1 = obj->AddComponent<Button>();
        level1->AddListener([this] { ++clicks; });
        world.Frame();
    }
    void TearDown() override { Log::SetQuiet(false); }

    void Down(Vec2 p) {
        router.PointerDown(p);
        world.Frame();
    }
    void Move(Vec2 p) {
        router.PointerMove(p);
        world.Frame();
    }
    void Up(Vec2 p) {
        router.PointerUp(p);
        world.Frame();
    }
    float ContentY() { return content->transform().localPosition().y; }

    World world;
    PhysicsWorld physics{world};
    InputRouter router{world};
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* level1 = nullptr;
    int clicks = 0;
};

TEST_F(ListScene, APressOnEmptySpaceDragsTheList) {
    Down({540, 600});
    Move({540, 650});
    Move({560, 900});
    EXPECT_FLOAT_EQ(ContentY(), 750.f + 300.f);
    EXPECT_FLOAT_EQ(content->transform().localPosition().x, 0.f);
    Up({560, 900});
    EXPECT_GT(ContentY(), 1050.f) << "glides after the release";

    // Outside the viewport nothing is dragged.
    scroll->StopMovement();
    float y = ContentY();
    Down({540, 100});
    Move({540, 400});
    Up({540, 400});
    EXPECT_FLOAT_EQ(ContentY(), y);
}

TEST_F(ListScene, WithVerticalScrollingOffADragDoesNothing) {
    scroll->vertical = false;
    Down({540, 600});
    Move({540, 900});
    Up({540, 900});
    world.Frames(10);
    EXPECT_FLOAT_EQ(ContentY(), 750.f);
}

TEST_F(ListScene, DraggingAButtonPastTheThresholdScrollsInsteadOfClicking) {
    Down({540, 1610});
    EXPECT_TRUE(level1->pressed());
    Move({540, 1625});  // within the threshold: still a press
    EXPECT_FLOAT_EQ(ContentY(), 750.f);
    EXPECT_TRUE(level1->pressed());
    Move({540, 1640});  // 30 up from the press: the list takes over
    EXPECT_FALSE(level1->pressed());
    EXPECT_FLOAT_EQ(ContentY(), 780.f) << "the content stays under the finger";
    Move({540, 1910});
    EXPECT_FLOAT_EQ(ContentY(), 1050.f);
    Up({540, 1910});  // over the moved button
    EXPECT_EQ(clicks, 0);

    // A wiggle below the threshold is still a click.
    scroll->SetVerticalNormalizedPosition(1);
    scroll->StopMovement();
    Down({540, 1610});
    Move({552, 1600});
    Up({552, 1600});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(ContentY(), 750.f);
}

TEST_F(ListScene, AFlingGlidesAndComesToRestWithinTheLimits) {
    Down({540, 300});
    for (int i = 1; i <= 10; ++i)
        Move({540, 300 + 80.f * i});
    Up({540, 1100});
    float released = ContentY();
    world.Frames(10);
    EXPECT_GT(ContentY(), released);
    world.Frames(600);
    EXPECT_EQ(scroll->velocity().y, 0.f);
    EXPECT_FALSE(scroll->dragging());
    float top = ContentY(), bottom = top - 4000;
    EXPECT_GE(top, 750.f - 0.01f);
    EXPECT_LE(bottom, -750.f + 0.01f);

    // A press on the gliding list stops it.
    Down({540, 300});
    Up({540, 300});
    scroll->SetVelocity({0, 2000});
    world.Frame();
    float y = ContentY();
    Down({540, 300});
    world.Frames(5);
    EXPECT_FLOAT_EQ(ContentY(), y);
    Up({540, 300});
}

TEST_F(ListScene, ABehaviourOnAColliderTakesThePressAndABareColliderLetsItThrough) {
    // A wall with no behaviour on it, and a bumper with one, both on the list's content.
    GameObject* wall = world.CreateObject("Wall", &content->transform());
    wall->transform().SetLocalPosition({-300, -1000, 0});  // screen (240, 710)
    wall->AddComponent<CircleCollider2D>()->SetRadius(60);
    GameObject* bumper = world.CreateObject("Bumper", &content->transform());
    bumper->transform().SetLocalPosition({300, -1000, 0});  // screen (840, 710)
    bumper->AddComponent<CircleCollider2D>()->SetRadius(60);
    auto* grab = bumper->AddComponent<Grab>();
    grab->scroll = scroll;
    world.Frame();

    Down({240, 710});
    Move({240, 910});
    EXPECT_FLOAT_EQ(ContentY(), 950.f) << "the wall's press dragged the list";
    Up({240, 910});
    scroll->StopMovement();
    world.Frame();  // the bodies follow the content at the next physics step

    float y = ContentY();
    Vec2 at{840, 710 + y - 750};
    Down(at);
    Move(at + Vec2{0, 200});
    Move(at + Vec2{-40, 390});
    EXPECT_FLOAT_EQ(ContentY(), y) << "the bumper's press did not";
    EXPECT_FALSE(scroll->vertical);
    EXPECT_EQ(grab->drags, 2);
    Up(at + Vec2{-40, 390});
    EXPECT_TRUE(scroll->vertical);
}

}  // namespace
}  // namespace zv
