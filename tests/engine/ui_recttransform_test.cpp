/*
 * Checks how anchors, pivot, sizeDelta and anchored position become a position and a rect, and how
 * a canvas lays out, maps to the screen and sorts. The tests build small trees on the UiScene
 * fixture and compare them with numbers worked out by hand. On each axis the size is the parent's
 * size times the gap between the anchors, plus sizeDelta; the pivot lands on the anchor point plus
 * the anchored position. An object's own setters show in its position at once, while a parent's
 * resize reaches the children in the layout pass, so those tests run world.Frame() before they
 * look.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace zv {
namespace {

// Compares per axis with a tolerance of 0.01, which absorbs float rounding from the canvas scale.
// The label matters in the table test, where many cases share the same lines.
void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what << " y";
}

// Compares the lower-left corner and the size, not two corners, so a rect that is merely shifted
// fails on "min" alone and one with a wrong size also fails on "size".
void ExpectRect(Rect actual, Rect expected, const std::string& what) {
    ExpectVec(actual.min(), expected.min(), what + " min");
    ExpectVec(actual.size(), expected.size(), what + " size");
}

// A camera tagged "MainCamera" and a canvas, as every scene has them.
class UiScene : public ::testing::Test {
  protected:
    // The camera is made before the canvas, and the sorting test counts on it being the first
    // root. At x and y 0 it also puts the canvas centre on the world origin, which the tests that
    // compare world positions rely on.
    void SetUp() override {
        Log::SetQuiet(true);
        cameraObject = world.CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    // The quiet flag is set through a static call and outlives the fixture, so it is put back for
    // whatever test runs next.
    void TearDown() override { Log::SetQuiet(false); }

    // Makes an object under `parent` and places it from its four layout values. sizeDelta is added
    // to the span between the anchors, so it is the full size only where the anchors meet;
    // `anchored` runs from the anchor point to the pivot.
    RectTransform* Ui(const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax,
                      Vec2 pivot, Vec2 sizeDelta, Vec2 anchored) {
        auto* rt = world.CreateObject(name, parent)->AddComponent<RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchored);
        return rt;
    }
    // A 1000 x 1500 box in the middle of the canvas: rect (-500, -750, 1000, 1500).
    RectTransform* Container(Vec2 pivot = {0.5f, 0.5f}) {
        // Both anchors sit on the canvas centre, so the size stays 1000 x 1500 whatever the canvas
        // measures. The rect above holds for the default pivot; with {0.5, 1} the box would hang
        // from the centre instead, as (-500, -1500, 1000, 1500).
        return Ui("Container", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, pivot,
                  {1000, 1500}, {0, 0});
    }
    // The pivot's place relative to the parent's pivot, which is not the lower-left corner. Adding
    // rect().min() gives that corner.
    Vec2 Local(RectTransform* rt) { return rt->transform().localPosition().xy(); }

    World world;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
};

// One row of the layout table: the values to set, then what must be read back. Positions assume
// the 1000 x 1500 container, whose edges lie at x ±500 and y ±750.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    bool byOffsets;  // the two vectors below are offsetMin/offsetMax, else sizeDelta/anchored
    Vec2 first, second;
    Vec2 local;  // expected pivot point in the container's space
    Rect rect;   // expected rect in the object's own space
    // What the getters must return whichever pair was set. With offsets, sizeDelta is max minus
    // min: (20, 10) and (-20, -30) give (-40, -40), and the anchored position is min + sizeDelta *
    // pivot = (0, -10).
    Vec2 sizeDelta, anchored;
};

// Runs each case on a new object under one container. For "anchors apart vertically" the height is
// 1500 * 0.5 + 50 = 800; the pivot, halfway between the anchors, is a quarter of the way up, so y
// is -750 + 375 - 38 = -413.
TEST_F(UiScene, RectTransformPlacesThePivotPointAndSizesTheRect) {
    const LayoutCase cases[] = {
        {"centred default",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         false,
         {100, 100},
         {0, 0},
         {0, 0},
         {-50, -50, 100, 100},
         {100, 100},
         {0, 0}},
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         false,
         {0, 0},
         {0, 0},
         {0, 0},
         {-500, -750, 1000, 1500},
         {0, 0},
         {0, 0}},
        {"stretched with a margin",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         true,
         {20, 10},
         {-20, -30},
         {0, -10},
         {-480, -730, 960, 1460},
         {-40, -40},
         {0, -10}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         false,
         {200, 100},
         {10, 20},
         {-490, -730},
         {0, 0, 200, 100},
         {200, 100},
         {10, 20}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         false,
         {128, 128},
         {-5, -5},
         {495, 745},
         {-128, -128, 128, 128},
         {128, 128},
         {-5, -5}},
        // The leaderboard's rows: full width, 150 tall, stacked down from the top edge.
        {"first row",
         {0, 1},
         {1, 1},
         {.5f, 1},
         true,
         {0, -150},
         {0, 0},
         {0, 750},
         {-500, -150, 1000, 150},
         {0, 150},
         {0, 0}},
        {"second row",
         {0, 1},
         {1, 1},
         {.5f, 1},
         true,
         {0, -300},
         {0, -150},
         {0, 600},
         {-500, -150, 1000, 150},
         {0, 150},
         {0, -150}},
        // The time label's layout: anchors apart on one axis only.
        {"anchors apart vertically",
         {0, 0},
         {0, 0.5f},
         {0, 0.5f},
         false,
         {150, 50},
         {0, -38},
         {-500, -413},
         {0, -400, 150, 800},
         {150, 50},
         {0, -38}},
    };
    RectTransform* container = Container();
    for (const LayoutCase& c : cases) {
        auto* rt =
            world.CreateObject(c.name, &container->transform())->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        // Both ways of describing a rect must lead to the same state. The offsets are set one
        // after the other, so this branch also needs each setter to leave the other edge alone.
        if (c.byOffsets) {
            rt->SetOffsetMin(c.first);
            rt->SetOffsetMax(c.second);
        } else {
            rt->SetSizeDelta(c.first);
            rt->SetAnchoredPosition(c.second);
        }
        ExpectVec(Local(rt), c.local, std::string(c.name) + ": local position");
        ExpectRect(rt->rect(), c.rect, std::string(c.name) + ": rect");
        ExpectVec(rt->sizeDelta(), c.sizeDelta, std::string(c.name) + ": sizeDelta");
        ExpectVec(rt->anchoredPosition(), c.anchored, std::string(c.name) + ": anchored");
        // The offsets follow from the other two values. For "second row", anchored y -150 and
        // sizeDelta y 150 with pivot y 1 give offsetMin y -300 and offsetMax y -150.
        ExpectVec(rt->offsetMin(), c.anchored - c.sizeDelta * c.pivot,
                  std::string(c.name) + ": offsetMin");
        ExpectVec(rt->offsetMax(), c.anchored + c.sizeDelta * (Vec2{1, 1} - c.pivot),
                  std::string(c.name) + ": offsetMax");
    }
}

// The off-centre pivot makes the test strict: moving one edge changes sizeDelta and the anchored
// position together, in unequal shares. The box starts with offsets (55, 25) and (-45, -35), so
// both new values are real changes.
TEST_F(UiScene, SettingOneOffsetKeepsTheOtherEdge) {
    RectTransform* container = Container();
    auto* rt =
        Ui("Box", &container->transform(), {0, 0}, {1, 1}, {0.25f, 0.75f}, {-100, -60}, {30, -20});
    Vec2 max = rt->offsetMax();
    rt->SetOffsetMin({40, 50});
    ExpectVec(rt->offsetMin(), {40, 50}, "new offsetMin");
    ExpectVec(rt->offsetMax(), max, "kept offsetMax");
    Vec2 min = rt->offsetMin();
    rt->SetOffsetMax({-70, -80});
    ExpectVec(rt->offsetMax(), {-70, -80}, "new offsetMax");
    ExpectVec(rt->offsetMin(), min, "kept offsetMin");
    // Edges 40 in from the left and 70 from the right, 50 up from the bottom, 80 down from the top.
    ExpectRect(rt->rect(), {-0.25f * 890, -0.75f * 1370, 890, 1370}, "rect");
    // The sum no longer depends on the pivot: the container's corner (-500, -750) plus offsetMin
    // (40, 50).
    ExpectVec(Local(rt) + rt->rect().min(), {-460, -700}, "lower-left edge");
}

TEST_F(UiScene, NestedRowObjectsFollowTheLeaderboardLayout) {
    RectTransform* container = Container();
    auto* row = world.CreateObject("Row", &container->transform())->AddComponent<RectTransform>();
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetOffsetMin({0, -150});
    row->SetOffsetMax({0, 0});
    // Anchored to the middle of the row's left edge: (-500, -75) in the row's space, plus 84 to
    // the right, gives (-416, -75).
    RectTransform* place =
        Ui("Place", &row->transform(), {0, 0.5f}, {0, 0.5f}, {.5f, .5f}, {128, 128}, {84, 0});
    RectTransform* picture =
        Ui("Picture", &place->transform(), {1, 0.5f}, {1, 0.5f}, {.5f, .5f}, {128, 128}, {84, 0});
    // The row's left edge is at x -500 and its middle 75 below the container's top (750).
    ExpectVec(place->transform().position().xy() * 96.f, {-416, 675}, "place in canvas units");
    // World positions are multiplied by 96 because the canvas is scaled by 1/96. The picture
    // starts from its parent's right edge, 64 from the parent's centre, and goes on by 84, so x is
    // -268.
    ExpectVec(picture->transform().position().xy() * 96.f, {-416 + 64 + 84, 675},
              "picture in canvas units");
}

TEST_F(UiScene, ChildrenKeepTheirAnchoredPositionWhenTheParentResizes) {
    // A centred container grows upwards and downwards; rows hang from its top edge.
    RectTransform* container = Ui("Container", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {1000, 0}, {0, 0});
    RectTransform* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = world.CreateObject("Row", &container->transform())->AddComponent<RectTransform>();
        rows[i]->SetAnchors({0, 1}, {1, 1});
        rows[i]->SetPivot({0.5f, 1});
        // Row i spans from 150 * i to 150 * (i + 1) below the top edge, so the last one has
        // offsets -450 and -300. The container still has no height here, which must not matter to
        // the offsets.
        rows[i]->SetOffsetMin({0, -150.f * (i + 1)});
        rows[i]->SetOffsetMax({0, -150.f * i});
    }
    container->SetSizeDelta({1000, 600});  // its anchors span nothing: the size is the delta
    world.Frame();
    ExpectRect(container->rect(), {-500, -300, 1000, 600}, "container");
    for (int i = 0; i < 3; ++i) {
        // The frame's layout pass moved the rows (reading the layout would catch up as well).
        ExpectVec(Local(rows[i]), {0, 300 - 150.f * i}, "row local position");
        ExpectVec(rows[i]->anchoredPosition(), {0, -150.f * i}, "row anchored");
        ExpectVec(rows[i]->size(), {1000, 150}, "row size");
    }
    // With the pivot on the top edge, growing moves only the bottom edge: the rows stay put.
    container->SetPivot({0.5f, 1});
    // A new pivot keeps the anchored position and shifts the rect: the container's top edge is now
    // at y 0 in its own space, where it was at 300.
    ExpectVec(Local(container), {0, 0}, "container keeps its anchored position");
    container->SetSizeDelta({1000, 1200});
    world.Frame();
    for (int i = 0; i < 3; ++i)
        ExpectVec(Local(rows[i]), {0, -150.f * i}, "row under a top-pivot container");
}

TEST_F(UiScene, MovingTheTransformMovesTheAnchoredPosition) {
    RectTransform* container = Container();
    RectTransform* box =
        Ui("Box", &container->transform(), {0, 1}, {0, 1}, {0, 1}, {100, 100}, {10, -10});
    ExpectVec(Local(box), {-490, 740}, "placed");
    // Moves made through the Transform must be read back into the layout. The anchor point is the
    // container's top-left corner (-500, 750), so (-450, 700) becomes an anchored position of (50,
    // -50).
    box->transform().SetLocalPosition({-450, 700, 0});
    ExpectVec(box->anchoredPosition(), {50, -50}, "after a local move");
    box->transform().SetPosition({0, 0, 0});  // the canvas centre in world space
    ExpectVec(box->anchoredPosition(), {500, -750}, "after a world move");
    // The moved position is the one kept through a resize.
    container->SetSizeDelta({800, 1500});
    world.Frame();
    ExpectVec(box->anchoredPosition(), {500, -750}, "kept through a resize");
    ExpectVec(Local(box), {100, 0}, "follows the moved left edge");
}

// The second argument of SetParent picks what survives: false keeps the anchored position and lets
// the object jump, true keeps the world position and works out a new anchored one.
TEST_F(UiScene, ReparentingKeepsLocalLayoutOrWorldPoseAsAsked) {
    RectTransform* left =
        Ui("Left", &canvas->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {400, 400}, {0, 0});
    RectTransform* right =
        Ui("Right", &canvas->transform(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {200, 400}, {0, 0});
    RectTransform* a = Ui("A", &left->transform(), {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 20});
    RectTransform* b = Ui("B", &left->transform(), {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 20});
    a->transform().SetParent(&right->transform(), false);
    // Taken before the move, as it is the value the kept pose is held against.
    Vec2 bWorld = b->transform().position().xy();
    b->transform().SetParent(&right->transform(), true);
    world.Frame();
    ExpectVec(a->anchoredPosition(), {10, 20}, "kept local layout");
    ExpectVec(Local(a), {-200 + 10, -200 + 20}, "placed in the new parent");
    ExpectVec(b->transform().position().xy(), bWorld, "kept world pose");
    // B sat at canvas (-530, -180): 1070 left of Right's pivot, 20 above its bottom edge.
    ExpectVec(b->anchoredPosition(), {-870, 20}, "anchored position read from the kept pose");
}

// The canvas keeps the list of what it lays out between frames: every change of the tree under
// it must reach the list.
TEST_F(UiScene, TheCanvasLayoutFollowsTheTreeAsItChanges) {
    RectTransform* container = Ui("Container", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {1000, 1000}, {0, 0});
    // A full-width row, 100 tall, hanging from its parent's top edge. Its local y is therefore the
    // height of that edge, which shows which layout it last received: 500 for a container 1000
    // tall, 600 for 1200.
    auto topRow = [&](const std::string& name, Transform* parent) {
        return Ui(name, parent, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0});
    };
    RectTransform* kept = topRow("Kept", &container->transform());
    RectTransform* gone = topRow("Gone", &container->transform());
    RectTransform* moved = topRow("Moved", &container->transform());
    world.Frame();
    ExpectVec(Local(kept), {0, 500}, "laid out");

    // After the first layout: an object destroyed (alone in its frame, so that nothing else
    // tells of the change), an object made later, a row under a group made later, a row taken
    // out from under the canvas, a subtree hidden.
    world.Destroy(gone->gameObject());
    world.Frames(2);
    RectTransform* late = topRow("Late", &container->transform());
    GameObject* group = world.CreateObject("Group", &container->transform());
    RectTransform* grouped = topRow("Grouped", &group->transform());
    GameObject* elsewhere = world.CreateObject("Elsewhere");
    // With false the row keeps its local position of (0, 500), so the later check can tell whether
    // the canvas still moves it.
    moved->transform().SetParent(&elsewhere->transform(), false);
    world.Frame();
    GameObject* hidden = world.CreateObject("Hidden", &container->transform());
    auto* hiddenRect = hidden->AddComponent<RectTransform>();
    // Stretched over the container, so it passes the container's top edge on to its row.
    hiddenRect->SetAnchors({0, 0}, {1, 1});
    hiddenRect->SetSizeDelta({0, 0});
    RectTransform* underHidden = topRow("UnderHidden", &hidden->transform());
    // The hidden row needs one layout while still active; that gives it the 500 it must hold until
    // it is shown again.
    world.Frame();
    hidden->SetActive(false);

    // The top edge rises from 500 to 600. Rows the canvas still lays out must follow, and the
    // others must stay behind.
    container->SetSizeDelta({1000, 1200});
    world.Frame();
    ExpectVec(Local(kept), {0, 600}, "kept row");
    ExpectVec(Local(late), {0, 600}, "row made after the first layout");
    // The group has no rect, so its row hangs from the group's origin and stays there.
    ExpectVec(Local(grouped), {0, 0}, "row under a group without a rect");
    ExpectVec(Local(moved), {0, 500}, "row outside the canvas is not laid out");
    ExpectVec(Local(underHidden), {0, 500}, "hidden rows wait");
    hidden->SetActive(true);
    world.Frame();
    ExpectVec(Local(underHidden), {0, 600}, "shown again, laid out");
    auto* groupRect = group->AddComponent<RectTransform>();
    groupRect->SetAnchors({0, 0}, {1, 1});
    groupRect->SetSizeDelta({0, 0});
    world.Frame();
    ExpectVec(Local(grouped), {0, 600}, "the group's new rect offers its edges");
}

TEST_F(UiScene, CanvasFollowsTheCameraAndMapsTheScreen) {
    // Off the origin on purpose, so that the screen mapping below is tested with a canvas that had
    // to move.
    cameraObject->transform().SetPosition({2, -3, -10});
    world.Frame();
    EXPECT_FLOAT_EQ(canvas->transform().position().x, 2.f);
    EXPECT_FLOAT_EQ(canvas->transform().position().y, -3.f);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 1.f / 96.f);
    // Screen points count from the lower-left corner of a 1080 x 1920 screen, canvas points from
    // its centre, so the two differ by (540, 960).
    ExpectVec(canvas->ScreenToCanvasPoint({540, 960}), {0, 0}, "screen centre");
    ExpectVec(canvas->ScreenToCanvasPoint({0, 0}), {-540, -960}, "screen corner");
    ExpectVec(canvas->CanvasToScreenPoint({540, 960}), {1080, 1920}, "canvas corner");

    RectTransform* full =
        Ui("Full", &canvas->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    ExpectRect(full->ScreenRect(), {0, 0, 1080, 1920}, "full-screen rect");
    RectTransform* corner =
        Ui("Corner", &canvas->transform(), {1, 0}, {1, 0}, {1, 0}, {100, 50}, {0, 0});
    ExpectRect(corner->ScreenRect(), {980, 0, 100, 50}, "corner rect");
    EXPECT_TRUE(corner->ContainsScreenPoint({1000, 10}));
    EXPECT_FALSE(corner->ContainsScreenPoint({970, 10}));
    // Covers x 440 to 640 and y 935 to 985 on the screen. The two points probe its long and short
    // side, and must swap their answers once it is turned.
    RectTransform* bar =
        Ui("Bar", &canvas->transform(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 50}, {0, 0});
    EXPECT_TRUE(bar->ContainsScreenPoint({620, 960}));
    EXPECT_FALSE(bar->ContainsScreenPoint({540, 1040}));
    bar->transform().SetLocalAngle(90);  // turned about its centre: now 50 wide, 200 tall
    EXPECT_FALSE(bar->ContainsScreenPoint({620, 960}));
    EXPECT_TRUE(bar->ContainsScreenPoint({540, 1040}));
    ExpectRect(bar->ScreenRect(), {515, 860, 50, 200}, "turned bar");
}

// Roots that hold no canvas come first in the order they were made, then the canvases from the
// lowest sortingOrder up. "Board" is made last and still has to come before all canvases.
TEST_F(UiScene, CanvasesAreDrawnAfterTheWorldBySortingOrder) {
    auto* overlay = world.CreateObject("Overlay")->AddComponent<Canvas>();
    overlay->sortingOrder = 5;
    auto* back = world.CreateObject("Back")->AddComponent<Canvas>();
    back->sortingOrder = -1;
    world.CreateObject("Board");
    world.Frame();
    std::vector<std::string> names;
    for (Transform* t : world.roots())
        names.push_back(t->gameObject()->name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Main Camera", "Board", "Back", "Canvas", "Overlay"}));
    // A new order is kept from the next frame on.
    overlay->sortingOrder = -5;
    world.Frame();
    names.clear();
    for (Transform* t : world.roots())
        names.push_back(t->gameObject()->name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Main Camera", "Board", "Overlay", "Back", "Canvas"}));
}

}  // namespace
}  // namespace zv
