/*
 * Checks what images, buttons and texts ask to be drawn, without painting anything. Each scene has
 * a tagged main camera and a canvas; a test adds graphics, calls Draw with a RecordingContext and
 * inspects the recorded calls. Button state shows up through the Image on the same object, and
 * best-fit text is compared with a brute-force search over the same font measurements.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/Fonts.h"
#include "engine/render/internal/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zv {
namespace {

// The tolerance of 0.01 absorbs float error in layout; the label tells which case failed when
// called from a loop.
void ExpectRect(Rect actual, Rect expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// Keeps what the graphics asked to draw.
class RecordingContext : public RenderContext {
  public:
    struct Call {
        std::string kind;
        // Borrowed from the draw call, so it is valid only while the sprite itself lives.
        const Sprite* sprite = nullptr;
        Rect rect;
        Color color;
        std::string text;
        TextStyle style;
    };
    // Transforms are dropped here and in the other overrides, so recorded rects are in the
    // graphic's local space.
    void DrawSprite(const Sprite& sprite, const Affine2D&, Rect rect, Color tint) override {
        calls.push_back({"sprite", &sprite, rect, tint, "", {}});
    }
    void DrawRect(const Affine2D&, Rect rect, Color color) override {
        calls.push_back({"rect", nullptr, rect, color, "", {}});
    }
    void DrawText(const std::string& text, const TextStyle& style, const Affine2D&, Rect rect,
                  Color color) override {
        calls.push_back({"text", nullptr, rect, color, text, style});
    }
    // Records only that triangles were drawn; sprite and vertices are not kept.
    void DrawTriangles(const Sprite*, const std::vector<Vertex>&, const Affine2D&) override {
        calls.push_back({"triangles", nullptr, {}, {}, "", {}});
    }
    std::vector<Call> calls;
};

// The draw function is empty because these tests use a sprite's size and pivot, never its picture.
std::shared_ptr<Sprite> Picture(Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    return Sprite::Create(
        size, [](cairo_t*, double, double) {}, pivot);
}

class GraphicScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override { Log::SetQuiet(false); }

    // A canvas child whose rect is centred on its own origin: size {300, 100} gives {-150, -50,
    // 300, 100}, the form the expected rects below take.
    GameObject* Box(const std::string& name, Vec2 size) {
        GameObject* obj = world.CreateObject(name, &canvas->transform());
        auto* rt = obj->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return obj;
    }

    World world;
    Canvas* canvas = nullptr;
};

TEST_F(GraphicScene, ImageFillsItsRectOrFitsTheSpriteAspect) {
    struct Case {
        const char* name;
        Vec2 box, sprite;
        bool preserve;
        Rect drawn;
    };
    // Preserving the aspect scales by the smaller of the two box-to-sprite ratios and centres the
    // result. A 200 by 100 sprite in a 100 by 100 box has ratios 0.5 and 1, so it becomes 100 by
    // 50. The last case has ratios 2 and 16 and shows that small sprites are scaled up too.
    const Case cases[] = {
        {"stretched", {300, 100}, {100, 100}, false, {-150, -50, 300, 100}},
        {"wide box, square sprite", {300, 100}, {100, 100}, true, {-50, -50, 100, 100}},
        {"square box, wide sprite", {100, 100}, {200, 100}, true, {-50, -25, 100, 50}},
        {"tall box, wide sprite", {100, 400}, {50, 25}, true, {-50, -25, 100, 50}},
    };
    for (const Case& c : cases) {
        auto* img = Box(c.name, c.box)->AddComponent<Image>();
        img->sprite = Picture(c.sprite);
        img->preserveAspect = c.preserve;
        RecordingContext ctx;
        img->Draw(ctx);
        ASSERT_EQ(ctx.calls.size(), 1u) << c.name;
        EXPECT_EQ(ctx.calls[0].kind, "sprite") << c.name;
        ExpectRect(ctx.calls[0].rect, c.drawn, c.name);
    }
}

TEST_F(GraphicScene, ImageWithoutRectTransformDrawsAtNativeSizeByItsPivot) {
    auto* ball = world.CreateObject("Ball", &canvas->transform())->AddComponent<Image>();
    ball->sprite = Picture({100, 50}, {0.25f, 0});
    // The pivot lands on the origin: x is -0.25 * 100 = -25, and y is 0 because the pivot is on
    // the bottom edge.
    ExpectRect(ball->LocalRect(), {-25, 0, 100, 50}, "under the canvas, in canvas units");
    auto* loose = world.CreateObject("Loose")->AddComponent<Image>();
    loose->sprite = Picture({96, 192});
    // Away from a canvas, 96 sprite units make one world unit, so 96 by 192 becomes 1 by 2, and
    // the centred pivot puts the corner at (-0.5, -1).
    ExpectRect(loose->LocalRect(), {-0.5f, -1, 1, 2}, "away from a canvas, in world units");

    // No sprite: a plain rectangle of the image's colour over its rect.
    auto* panel = Box("Panel", {40, 20})->AddComponent<Image>();
    panel->SetColor({0, 0, 0, 0.5f});
    RecordingContext ctx;
    panel->Draw(ctx);
    ASSERT_EQ(ctx.calls.size(), 1u);
    EXPECT_EQ(ctx.calls[0].kind, "rect");
    EXPECT_EQ(ctx.calls[0].color, (Color{0, 0, 0, 0.5f}));
}

TEST_F(GraphicScene, ButtonLooksPressedWhileHeldAndDimmedWhenNotPressable) {
    GameObject* obj = Box("Button", {200, 100});
    auto* img = obj->AddComponent<Image>();
    img->SetColor({1, 0.5f, 0, 1});
    auto* button = obj->AddComponent<Button>();
    EXPECT_TRUE(img->raycastTarget);
    // Draws into a new context every time, so the result reflects the button's state at that
    // moment. It returns a copy because the context ends with the lambda, and at(0) throws if
    // nothing was drawn.
    auto drawn = [&] {
        RecordingContext ctx;
        img->Draw(ctx);
        return ctx.calls.at(0);
    };
    ExpectRect(drawn().rect, {-100, -50, 200, 100}, "at rest");
    EXPECT_EQ(drawn().color, (Color{1, 0.5f, 0, 1}));

    button->SetPressed(true);
    RecordingContext::Call pressed = drawn();
    EXPECT_LT(pressed.color.r, 1.f);
    EXPECT_LT(pressed.color.g, 0.5f);
    EXPECT_FLOAT_EQ(pressed.color.a, 1.f);
    EXPECT_LT(pressed.rect.width, 200.f);
    // The rect started centred on 0, so its centre must stay there while the width shrinks.
    EXPECT_NEAR(pressed.rect.x + pressed.rect.width * 0.5f, 0.f, 1e-3f)
        << "shrinks about its centre";
    // The pressed look is applied while drawing and never written to the image, so there is no
    // colour to restore on release.
    EXPECT_EQ(img->color(), (Color{1, 0.5f, 0, 1})) << "the game's colour is left alone";

    button->SetInteractable(false);
    EXPECT_FALSE(button->pressed()) << "a press under way ends";
    RecordingContext::Call dimmed = drawn();
    EXPECT_LT(dimmed.color.a, 1.f);
    ExpectRect(dimmed.rect, {-100, -50, 200, 100}, "dimmed, full size");
    button->SetPressed(true);
    EXPECT_FALSE(button->pressed()) << "cannot be pressed while not pressable";

    button->SetInteractable(true);
    // The full colour also shows that neither the ended press nor the refused one comes back once
    // the button is pressable again.
    EXPECT_EQ(drawn().color, (Color{1, 0.5f, 0, 1}));
}

TEST_F(GraphicScene, ButtonClickCallsListenersInOrderAndSurvivesChangesFromThem) {
    auto* button = Box("Button", {10, 10})->AddComponent<Button>();
    std::vector<int> calls;
    button->AddListener([&] { calls.push_back(1); });
    // This listener empties the list it is being called from and then goes on using its captures,
    // so Click must keep it alive until it returns.
    button->AddListener([&] {
        calls.push_back(2);
        button->RemoveAllListeners();
        button->AddListener([&] { calls.push_back(3); });
    });
    button->Click();
    // The listener added during the click waits for the next one; by then 1 and 2 are gone, so the
    // second click appends just 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    button->Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

// The largest whole size from lo to hi at which `text` fits `box`, by trying every size.
int LargestFit(const std::string& text, Vec2 box, int lo, int hi, bool bold) {
    for (int s = hi; s > lo; --s) {
        Vec2 m = Fonts::Measure(text, static_cast<float>(s), bold);
        if (m.x <= box.x && m.y <= box.y) return s;
    }
    return lo;
}

TEST_F(GraphicScene, TextBestFitTakesTheLargestSizeThatFitsWithinItsLimits) {
    struct Case {
        const char* name;
        std::string text;
        Vec2 box;
        int min, max;
        bool bold;
    };
    const Case cases[] = {
        {"short text, height-bound", "7", {300, 60}, 10, 100, true},
        {"long text, width-bound", "Come play this great game!", {300, 60}, 10, 100, false},
        {"two lines", "Level\n12", {300, 200}, 10, 100, true},
        {"huge box: the max", "1:05:07", {5000, 5000}, 10, 100, true},
        {"tiny box: the min", "a very long label that cannot fit", {30, 5}, 10, 100, false},
    };
    float previous = 0;
    for (const Case& c : cases) {
        auto* text = Box(c.name, c.box)->AddComponent<Text>();
        text->text = c.text;
        text->bold = c.bold;
        text->resizeTextForBestFit = true;
        text->resizeTextMinSize = c.min;
        text->resizeTextMaxSize = c.max;
        float applied = text->appliedFontSize();
        // Exact equality is intended: best fit must settle on the same whole size as the
        // exhaustive search, including at both limits.
        EXPECT_EQ(applied, static_cast<float>(LargestFit(c.text, c.box, c.min, c.max, c.bold)))
            << c.name;
        EXPECT_GE(applied, static_cast<float>(c.min)) << c.name;
        EXPECT_LE(applied, static_cast<float>(c.max)) << c.name;
        // Relies on the table's order: the case before this one has a single character in the same
        // 300 by 60 box. Keep the two adjacent and this name in step with the table.
        if (std::string(c.name) == "long text, width-bound") {
            EXPECT_LT(applied, previous) << "longer than the one before";
        }
        previous = applied;
    }
}

TEST_F(GraphicScene, TextRefitsWhenItsTextOrBoxChangesAndDrawsAtTheFittedSize) {
    GameObject* obj = Box("Time", {150, 50});
    auto* text = obj->AddComponent<Text>();
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 10;
    text->resizeTextMaxSize = 100;
    text->text = "0:01";
    float shortSize = text->appliedFontSize();
    // The fields are plain members with no setter to signal a change, so appliedFontSize has to
    // notice the new text by itself when asked.
    text->text = "10:59:99";
    float longSize = text->appliedFontSize();
    EXPECT_LT(longSize, shortSize);
    obj->GetComponent<RectTransform>()->SetSizeDelta({600, 50});
    // Only the width grew, from 150 to 600, so a larger size shows that width had been the limit.
    EXPECT_GT(text->appliedFontSize(), longSize);

    text->alignment = TextAnchor::MiddleLeft;
    text->SetColor(Color::Black());
    RecordingContext ctx;
    text->Draw(ctx);
    ASSERT_EQ(ctx.calls.size(), 1u);
    EXPECT_EQ(ctx.calls[0].text, "10:59:99");
    EXPECT_EQ(ctx.calls[0].style.fontSize, text->appliedFontSize());
    EXPECT_EQ(ctx.calls[0].style.alignment, TextAnchor::MiddleLeft);
    ExpectRect(ctx.calls[0].rect, {-300, -25, 600, 50}, "text box");

    text->resizeTextForBestFit = false;
    text->fontSize = 33;
    // With best fit off, fontSize is used as it stands and the fitted size must not linger.
    EXPECT_EQ(text->appliedFontSize(), 33.f);
}

}  // namespace
}  // namespace zv
