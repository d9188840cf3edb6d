/*
 * Feeds an InputRouter pointer and key input in a small world and checks which button or collider
 * answers. The helpers place targets by screen point, subtracting (540, 960) to get canvas
 * coordinates. Router calls are followed by a world frame, and the outcome is then read from
 * `clicked`, filled by the button listeners, or from a PointerLog on the object. Order of creation
 * matters, since a later sibling is drawn over an earlier one and gets the press first.
 */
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
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace zv {
namespace {

// Writes down every pointer event it gets.
class PointerLog : public Behaviour {
  public:
    struct Entry {
        std::string kind;
        PointerEventData e;
    };
    void OnPointerDown(const PointerEventData& e) override { entries.push_back({"down", e}); }
    void OnPointerDrag(const PointerEventData& e) override { entries.push_back({"drag", e}); }
    void OnPointerUp(const PointerEventData& e) override { entries.push_back({"up", e}); }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (auto& en : entries)
            out.push_back(en.kind);
        return out;
    }
    std::vector<Entry> entries;
};

// A camera, a canvas laid over it (canvas point = screen point - (540, 960)), physics and
// the router.
class InputScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override { Log::SetQuiet(false); }

    // A button of `size` centred on a screen point; its clicks are written into `clicked`.
    Button* MakeButton(const std::string& name, Vec2 screen, Vec2 size = {200, 100},
                       Transform* parent = nullptr) {
        GameObject* obj = world.CreateObject(name, parent ? parent : &canvas->transform());
        auto* rt = obj->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        // The offset is taken from the parent's centre, so `screen` is a true screen point only
        // while the parent sits at the canvas centre. With a parent at screen (500, 960), passing
        // {540, 960} gives offset (0, 0) and the button lands at (500, 960).
        rt->SetAnchoredPosition(screen - Vec2{540, 960});
        obj->AddComponent<Image>();
        auto* b = obj->AddComponent<Button>();
        // `name` is copied into the listener because the reference ends with this call; `this`
        // holds as long as the fixture, which owns the world.
        b->AddListener([this, name] { clicked.push_back(name); });
        return b;
    }
    // A disc collider of radius 50 canvas units centred on a screen point.
    GameObject* MakeDisc(const std::string& name, Vec2 screen) {
        GameObject* obj = world.CreateObject(name, &canvas->transform());
        obj->transform().SetLocalPosition(Vec3(screen - Vec2{540, 960}));
        obj->AddComponent<CircleCollider2D>()->SetRadius(50);
        obj->AddComponent<PointerLog>();
        return obj;
    }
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
    // Press and release share one frame, unlike Down then Up, so a click must not depend on a
    // frame passing while the button is held.
    void Tap(Vec2 p) {
        router.PointerDown(p);
        router.PointerUp(p);
        world.Frame();
    }

    // Declared before physics and router, which are built from it and so must also be destroyed
    // before it.
    World world;
    PhysicsWorld physics{world};
    InputRouter router{world};
    Canvas* canvas = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(InputScene, ButtonClicksOnlyOnAReleaseInsideAfterAPressInside) {
    struct Step {
        char type;  // 'd'own, 'm'ove, 'u'p
        Vec2 at;
    };
    // The button is 200 x 100 around (540, 960), so it covers x 440..640 and y 910..1010: `alsoIn`
    // is near its top right corner and `out` is 90 above its top edge.
    const Vec2 in{540, 960}, alsoIn{630, 1000}, out{540, 1100};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"tap", {{'d', in}, {'u', in}}, 1},
        {"moved within", {{'d', in}, {'m', alsoIn}, {'u', alsoIn}}, 1},
        {"released outside", {{'d', in}, {'m', out}, {'u', out}}, 0},
        {"left and came back", {{'d', in}, {'m', out}, {'m', alsoIn}, {'u', alsoIn}}, 1},
        {"pressed outside, released inside", {{'d', out}, {'m', in}, {'u', in}}, 0},
        {"held, no release", {{'d', in}, {'m', alsoIn}}, 0},
    };
    Button* button = MakeButton("Play", in);
    for (const Case& c : cases) {
        clicked.clear();
        for (const Step& s : c.steps) {
            if (s.type == 'd') router.PointerDown(s.at);
            if (s.type == 'm') router.PointerMove(s.at);
            if (s.type == 'u') router.PointerUp(s.at);
            world.Frame();
            // The three points can be told apart by y alone: 960 and 1000 are below the top edge
            // at 1010, 1100 is above. The first step counts too, so a press at `out` followed by a
            // move to `in` gives false.
            bool heldInside = s.type != 'u' && s.at.y < 1010 && c.steps[0].at.y < 1010;
            EXPECT_EQ(button->pressed(), heldInside) << c.name;
        }
        EXPECT_EQ(static_cast<int>(clicked.size()), c.clicks) << c.name;
        router.PointerUp(out);  // ends a held gesture
        world.Frame();
    }
    EXPECT_FALSE(button->pressed());
}

TEST_F(InputScene, HiddenRemovedOrUnpressableButtonsDoNotClick) {
    const Vec2 at{540, 960};
    GameObject* panel = world.CreateObject("Panel", &canvas->transform());
    Button* button = MakeButton("Locked", at, {200, 100}, &panel->transform());

    // Each block undoes its own change before the next begins, so a click that stays away has just
    // one cause.
    button->SetInteractable(false);
    Tap(at);
    EXPECT_TRUE(clicked.empty()) << "not pressable";
    button->SetInteractable(true);

    panel->SetActive(false);
    Tap(at);
    EXPECT_TRUE(clicked.empty()) << "under a hidden parent";
    panel->SetActive(true);

    Down(at);
    panel->SetActive(false);
    Up(at);
    panel->SetActive(true);
    EXPECT_TRUE(clicked.empty()) << "hidden during the press";

    Down(at);
    button->SetInteractable(false);
    Up(at);
    button->SetInteractable(true);
    EXPECT_TRUE(clicked.empty()) << "made unpressable during the press";

    button->SetEnabled(false);
    Tap(at);
    EXPECT_TRUE(clicked.empty()) << "switched off";
    button->SetEnabled(true);

    Down(at);
    // `button` is not used from here on. The release comes a frame after the removal, when the
    // router must no longer send it to the pressed object.
    world.Destroy(button->gameObject());
    world.Frame();
    Up(at);
    EXPECT_TRUE(clicked.empty()) << "removed during the press";

    MakeButton("Again", at);
    Tap(at);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Again"}));
}

TEST_F(InputScene, TheTopmostOfOverlappingButtonsWins) {
    // A covers x 400..600 and B x 500..700: 550 is in both, 420 only in A and 680 only in B.
    Button* a = MakeButton("A", {500, 960});
    MakeButton("B", {600, 960});  // drawn after A: over it where they overlap
    Tap({550, 960});
    Tap({420, 960});
    a->transform().SetAsLastSibling();
    Tap({550, 960});
    Tap({680, 960});
    EXPECT_EQ(clicked, (std::vector<std::string>{"B", "A", "A", "B"}));

    // A child is drawn after its parent, and takes the press inside itself.
    MakeButton("Child", {540, 960}, {40, 40}, &a->transform());  // A's centre: screen (500, 960)
    clicked.clear();
    // Child covers x 480..520. The point 510 lies in B as well, but A and its child are now over
    // B; 470 is in A alone.
    Tap({510, 960});
    Tap({470, 960});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Child", "A"}));
}

TEST_F(InputScene, UnpressableButtonStillStopsThePointer) {
    GameObject* disc = MakeDisc("Bumper", {540, 960});
    // The frame gives physics a step with the disc in place, so the empty log below is due to the
    // button over it.
    world.Frame();
    Button* button = MakeButton("Cover", {540, 960});
    button->SetInteractable(false);
    Tap({540, 960});
    EXPECT_TRUE(disc->GetComponent<PointerLog>()->entries.empty());
    EXPECT_TRUE(clicked.empty());
}

TEST_F(InputScene, ColliderGestureIsCapturedUntilTheRelease) {
    GameObject* disc = MakeDisc("Bumper", {540, 1400});
    world.Frame();
    auto* log = disc->GetComponent<PointerLog>();
    // The press is about 22 units from the centre of a disc of radius 50; the moves and release
    // that follow are all outside it and still reach it.
    Down({560, 1410});
    Move({700, 300});  // far off the collider
    Move({100, 200});
    Up({90, 190});
    ASSERT_EQ(log->Kinds(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
    const auto& down = log->entries[0].e;
    EXPECT_EQ(down.pointerPress, disc);
    // 96 canvas units make one world unit here. The press at (560, 1410) is canvas point (20,
    // 450), which gives (20/96, 450/96).
    EXPECT_NEAR(down.worldPosition.x, 20.f / 96, 1e-4f);
    EXPECT_NEAR(down.worldPosition.y, 450.f / 96, 1e-4f);
    const auto& drag = log->entries[1].e;
    EXPECT_EQ(drag.position, (Vec2{700, 300}));
    EXPECT_EQ(drag.pressPosition, (Vec2{560, 1410}));
    EXPECT_EQ(drag.delta, (Vec2{140, -1110}));
    const auto& up = log->entries[3].e;
    EXPECT_EQ(up.position, (Vec2{90, 190}));
    EXPECT_NEAR(up.worldPosition.x, -450.f / 96, 1e-4f);
    EXPECT_NEAR(up.worldPosition.y, -770.f / 96, 1e-4f);

    log->entries.clear();
    Tap({540, 1500});  // beside the disc
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(InputScene, TheTopmostColliderWinsAndHiddenOnesGetNothing) {
    GameObject* under = MakeDisc("Under", {540, 960});
    GameObject* over = MakeDisc("Over", {560, 960});
    world.Frame();
    // The point is 10 units from both centres, so distance cannot choose between the discs; the
    // one made later is on top.
    Tap({550, 960});
    EXPECT_EQ(over->GetComponent<PointerLog>()->Kinds(), (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(under->GetComponent<PointerLog>()->entries.empty());

    over->SetActive(false);
    world.Frame();
    Tap({550, 960});
    EXPECT_EQ(under->GetComponent<PointerLog>()->Kinds(), (std::vector<std::string>{"down", "up"}));

    // Hidden mid-gesture: nothing more reaches it.
    auto* log = under->GetComponent<PointerLog>();
    log->entries.clear();
    Down({540, 960});
    // A hidden target gets no closing event, so a behaviour cannot count on an up for each down.
    under->SetActive(false);
    Move({600, 900});
    Up({600, 900});
    EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"down"}));
}

TEST_F(InputScene, UiAboveAColliderStopsThePressUnlessNotARaycastTarget) {
    GameObject* disc = MakeDisc("Bumper", {540, 960});
    world.Frame();
    auto* cover = world.CreateObject("Cover", &canvas->transform());
    cover->AddComponent<RectTransform>()->SetSizeDelta({400, 400});
    // An Image lets presses through until raycastTarget is set, and a PointerLog beside it does
    // not change that. Buttons from MakeButton leave the flag alone and take presses all the same.
    auto* image = cover->AddComponent<Image>();
    auto* coverLog = cover->AddComponent<PointerLog>();
    auto* discLog = disc->GetComponent<PointerLog>();

    Tap({540, 960});
    EXPECT_EQ(discLog->Kinds(), (std::vector<std::string>{"down", "up"})) << "not a target";
    EXPECT_TRUE(coverLog->entries.empty());

    discLog->entries.clear();
    image->raycastTarget = true;
    Down({540, 960});
    Move({545, 970});
    Up({545, 970});
    EXPECT_TRUE(discLog->entries.empty());
    EXPECT_EQ(coverLog->Kinds(), (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_EQ(coverLog->entries[0].e.pointerPress, cover);
}

TEST_F(InputScene, AReleaseThatNeverCameEndsTheGestureAtTheNextPress) {
    GameObject* disc = MakeDisc("Bumper", {540, 960});
    world.Frame();
    auto* log = disc->GetComponent<PointerLog>();
    Down({540, 960});
    // A second press without a release first sends the old target its up, then starts anew, so
    // downs and ups stay paired.
    Down({540, 960});
    EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"down", "up", "down"}));
    EXPECT_TRUE(router.pointerHeld());
    Up({540, 960});
    EXPECT_FALSE(router.pointerHeld());
}

// Keys tap the buttons bound to them, where and when a press of the pointer would reach them.
TEST_F(InputScene, AKeyTapsItsButtonOnlyWhereAPressWouldReachIt) {
    Button* pause = MakeButton("Pause", {100, 1820});
    pause->BindKey(Key::Escape);
    Button* go = MakeButton("Go", {920, 130});
    go->BindKey(Key::Enter);
    go->BindKey(Key::Space);
    auto* goLog = go->gameObject()->AddComponent<PointerLog>();
    // Sends all chords before a single frame. Clearing `clicked` first lets each check see just
    // its own keys.
    auto keys = [&](std::vector<KeyChord> chords) {
        clicked.clear();
        for (KeyChord k : chords)
            router.KeyDown(k.key, k.mods);
        world.Frame();
        return clicked;
    };
    using Names = std::vector<std::string>;

    EXPECT_EQ(keys({{Key::Escape}, {Key::Enter}, {Key::Space}}), (Names{"Pause", "Go", "Go"}));
    EXPECT_EQ(goLog->Kinds(), (Names{"down", "up", "down", "up"})) << "a tap, as a press makes";
    // A key has no position of its own, so the event carries the button's centre.
    EXPECT_EQ(goLog->entries[0].e.position.x, 920);
    EXPECT_FALSE(go->pressed());
    EXPECT_EQ(keys({{Key::Escape, KeyMod::Ctrl}, {Key::Q}, {Key::None}}), Names{})
        << "other chords";

    // A panel's backdrop over the whole screen covers both; its own button takes Escape.
    GameObject* panel = world.CreateObject("Panel", &canvas->transform());
    auto* backdrop = panel->AddComponent<RectTransform>();
    backdrop->SetSizeDelta({1080, 1920});
    panel->AddComponent<Image>()->raycastTarget = true;
    Button* resume = MakeButton("Continue", {540, 960}, {300, 100}, &panel->transform());
    resume->BindKey(Key::Escape);
    // Pause and Go are older siblings of the panel and lie beneath its backdrop, so Enter reaches
    // nothing although Go is still bound to it.
    EXPECT_EQ(keys({{Key::Escape}, {Key::Enter}}), Names{"Continue"});
    resume->SetInteractable(false);
    EXPECT_EQ(keys({{Key::Escape}}), Names{}) << "its button unpressable: the panel still covers";
    resume->SetInteractable(true);
    resume->gameObject()->SetActive(false);
    EXPECT_EQ(keys({{Key::Escape}}), Names{}) << "its button hidden";
    panel->SetActive(false);
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Pause"}) << "the panel closed";

    // Two bound buttons both in reach: the one drawn last.
    Button* shop = MakeButton("Back", {980, 1820});
    shop->BindKey(Key::Escape);
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Back"});
    pause->transform().SetAsLastSibling();
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Pause"});
    pause->SetEnabled(false);
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Back"}) << "a switched-off button passes it on";

    // A bound button drawn later but covered (a sheet over the lower half) passes it on too.
    Button* under = MakeButton("Under", {540, 300});
    under->BindKey(Key::Escape);
    GameObject* sheet = world.CreateObject("Sheet", &canvas->transform());
    auto* sr = sheet->AddComponent<RectTransform>();
    sr->SetSizeDelta({1080, 960});
    // 960 tall and centred 480 below the canvas centre, the sheet covers screen y 0..960. Under,
    // at y 250..350, is beneath it, while Back, at y 1770..1870, stays in reach.
    sr->SetAnchoredPosition({0, -480});
    sheet->AddComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Back"});
    sheet->SetActive(false);
    EXPECT_EQ(keys({{Key::Escape}}), Names{"Under"});
}

TEST_F(InputScene, AKeyReachesNoButtonClippedAwayOffTheScreenOrDuringAGesture) {
    // A list whose viewport shows only its upper half.
    GameObject* view = world.CreateObject("View", &canvas->transform());
    auto* vr = view->AddComponent<RectTransform>();
    // The viewport covers screen y 760..1160. Below spans 650..750 and is clipped away entirely;
    // Off spans 2050..2150, past the screen's top edge at 1920.
    vr->SetSizeDelta({400, 400});
    view->AddComponent<RectMask2D>();
    Button* hidden = MakeButton("Below", {540, 700}, {200, 100}, &view->transform());
    hidden->BindKey(Key::Enter);
    Button* off = MakeButton("Off", {540, 2100});
    off->BindKey(Key::Enter);
    router.KeyDown(Key::Enter);
    world.Frame();
    EXPECT_TRUE(clicked.empty());

    Button* go = MakeButton("Go", {540, 960}, {200, 100}, &view->transform());
    go->BindKey(Key::Enter);
    Button* other = MakeButton("Other", {540, 1500});
    Down({540, 1500});
    router.KeyDown(Key::Enter);  // one pointer: no other press starts while it is held
    world.Frame();
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(other->pressed()) << "the gesture under way goes on";
    Up({540, 1500});
    // One Go in the list shows that the Enter sent during the gesture was dropped, not kept for
    // after the release.
    router.KeyDown(Key::Enter);
    world.Frame();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Other", "Go"}));
}

}  // namespace
}  // namespace zv
