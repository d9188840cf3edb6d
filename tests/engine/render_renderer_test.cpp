/*
 * Draws small scenes into an off-screen picture, or in one test through a hidden window's
 * renderer, and compares chosen pixels with what draw order, blending, transforms, clipping and
 * letterboxing should give. Most tests place objects under the fixture's canvas or world, call
 * Render, and sample through At, in reference screen points with y up, or AtCanvas, in canvas
 * units from the screen's centre. Sample points keep clear of a shape's edges, so smoothing there
 * does not matter. Tests of other output sizes make their own Renderer and read its surface, where
 * rows run downwards.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/render/ClipRegion.h"
#include "engine/render/Drawable.h"
#include "engine/render/internal/RenderContext.h"
#include "support/RenderFixture.h"

namespace zv {
namespace {

using test::ColorNear;
using test::SolidSprite;

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

class RendererTest : public test::RenderFixture {};

// ---------------------------------------------------------------- draw order

TEST_F(RendererTest, LaterSiblingsDrawOverEarlierOnesAndSiblingIndexReordersThem) {
    // Sprites 100 wide at 0 and 50 overlap from 0 to 50: -30 shows just the first, 80 just the
    // second, and 25 whichever is drawn last.
    GameObject* a = SpriteAt("A", SolidSprite("Test/Order/Red", kRed), {0, 0});
    SpriteAt("B", SolidSprite("Test/Order/Blue", kBlue), {50, 0});
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-30, 0}), kRed));
    EXPECT_TRUE(ColorNear(AtCanvas({25, 0}), kBlue));  // the overlap
    EXPECT_TRUE(ColorNear(AtCanvas({80, 0}), kBlue));

    a->transform().SetAsLastSibling();
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({25, 0}), kRed));
}

TEST_F(RendererTest, EachObjectDrawsBeforeItsChildrenAndSubtreesInTurn) {
    // Depth first: the second root covers the first root's child, which covers its parent.
    GameObject* first = SpriteAt("First", SolidSprite("Test/Tree/Red", kRed), {0, 0});
    // Half-widths of 50, 30 and 10 nest the squares, so the points 0, 20 and 40 each look at a
    // different topmost layer.
    SpriteAt("Child", SolidSprite("Test/Tree/Blue", kBlue, {60, 60}), {0, 0}, first);
    GameObject* second =
        SpriteAt("Second", SolidSprite("Test/Tree/Green", kGreen, {20, 20}), {0, 0});
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kGreen));
    EXPECT_TRUE(ColorNear(AtCanvas({20, 0}), kBlue));
    EXPECT_TRUE(ColorNear(AtCanvas({40, 0}), kRed));

    second->SetActive(false);
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kBlue));

    // A hidden parent hides its whole subtree, whatever the child's own flag.
    second->SetActive(true);
    first->SetActive(false);
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kGreen));
    EXPECT_TRUE(ColorNear(AtCanvas({20, 0}), kBlack));
    EXPECT_TRUE(ColorNear(AtCanvas({40, 0}), kBlack));
}

TEST_F(RendererTest, DisabledDrawablesAreSkipped) {
    GameObject* o = SpriteAt("A", SolidSprite("Test/Disabled/Red", kRed), {0, 0});
    o->GetComponent<SpriteRenderer>()->SetEnabled(false);
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kBlack));
}

// ---------------------------------------------------------------- colour

TEST_F(RendererTest, TintAndAlphaModulateTheSprite) {
    // White makes blending visible: over black, a faded blue would look the same as a darker
    // opaque one.
    camera->background = kWhite;
    auto white = SolidSprite("Test/Tint/White", kWhite);
    // Tinted and Both share one sprite, so a tint has to belong to the component and must not
    // stick to the picture.
    auto* tinted = SpriteAt("Tinted", white, {-200, 0})->GetComponent<SpriteRenderer>();
    tinted->SetColor({0, 1, 0, 1});
    auto* faded = SpriteAt("Faded", SolidSprite("Test/Tint/Blue", kBlue), {0, 0})
                      ->GetComponent<SpriteRenderer>();
    faded->SetAlpha(0.5f);
    auto* both = SpriteAt("Both", white, {200, 0})->GetComponent<SpriteRenderer>();
    both->SetColor({1, 0, 0, 0.25f});
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-200, 0}), kGreen));
    // Blue at half alpha over white is 0.5 * (0, 0, 1) + 0.5 * (1, 1, 1) = (0.5, 0.5, 1). Under
    // the red at 0.25, green and blue keep 0.75 of the white.
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), {0.5f, 0.5f, 1, 1}));
    EXPECT_TRUE(ColorNear(AtCanvas({200, 0}), {1, 0.75f, 0.75f, 1}));

    faded->SetAlpha(0);
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kWhite));
}

TEST_F(RendererTest, HalfTransparentSpritePixelsBlendWithTheirOwnColour) {
    // Cairo hands over premultiplied colour: drawn as if straight, this red would come out
    // at half strength over white.
    camera->background = kWhite;
    // The stored pixel is (0.5, 0, 0, 0.5). Multiplying by alpha a second time would give a red of
    // 0.25 + 0.5 = 0.75 instead of 0.5 + 0.5 = 1.
    SpriteAt("Glass", SolidSprite("Test/Glass", {1, 0, 0, 0.5f}), {0, 0});
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), {1, 0.5f, 0.5f, 1}));
}

// ---------------------------------------------------------------- mapping

struct ViewCase {
    const char* name;
    Vec2 cameraAt;
    // Half the view's height in world units: 10 shows 20 units over 1920, which is 96 reference
    // units each.
    float orthographicSize;
    Vec2 spriteAt;  // world units
    Vec2 inside;    // reference screen points expected red and background
    Vec2 outside;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class RendererViewTest : public RendererTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(RendererViewTest, WorldPointsLandWhereTheCameraShowsThem) {
    const ViewCase& c = GetParam();
    camera->background = kBlue;
    camera->transform().SetPosition(c.cameraAt);
    camera->orthographicSize = c.orthographicSize;
    GameObject* o = world.CreateObject("Marker");
    o->transform().SetPosition(c.spriteAt);
    // 0.5 x 0.5 world units
    o->AddComponent<SpriteRenderer>(SolidSprite("Test/View/Red", kRed, {0.5f, 0.5f}));
    o->transform().SetLocalScale({1, 1, 1});
    // The marker reaches 0.25 units from its centre: 24 reference units at size 10, 48 at size 5.
    // So 40 away is background in the unzoomed cases but still red when zoomed, where 60 away is
    // background.
    Render();
    EXPECT_TRUE(ColorNear(At(c.inside), kRed));
    EXPECT_TRUE(ColorNear(At(c.outside), kBlue));
}

INSTANTIATE_TEST_SUITE_P(
    Views, RendererViewTest,
    ::testing::Values(
        // The origin is the screen's centre; 96 reference units per world unit.
        ViewCase{"Origin", {0, 0}, 10, {0, 0}, {540, 960}, {540 + 40, 960}},
        // x 5.625 is the right edge: half the marker shows against it.
        ViewCase{"RightEdge", {0, 0}, 10, {5.625f, 0}, {1075, 960}, {1075 - 40, 960}},
        ViewCase{"TopEdge", {0, 0}, 10, {0, 10}, {540, 1915}, {540, 1915 - 40}},
        ViewCase{"CameraMoved", {2, -3}, 10, {2, -3}, {540, 960}, {540 - 40, 960}},
        // Half the size zooms in twice: one world unit is 192 reference units.
        ViewCase{"Zoomed", {0, 0}, 5, {1, 0}, {540 + 192 + 40, 960}, {540 + 192 + 60, 960}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- turns and mirrors

// 200 x 200 in four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right (cairo draws y down).
std::shared_ptr<Sprite> Quadrants() {
    Sprite::Register("Test/Quadrants", {200, 200}, [](cairo_t* cr, double w, double h) {
        const double c[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            cairo_set_source_rgb(cr, c[i][0], c[i][1], c[i][2]);
            // i % 2 picks the column and the integer division i / 2 the row, so i = 2 is the lower
            // left, painted blue.
            cairo_rectangle(cr, (i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2);
            cairo_fill(cr);
        }
    });
    return Sprite::Find("Test/Quadrants");
}

struct TurnCase {
    const char* name;
    float angle;
    Vec2 scale;
    bool flipX;
    Color upperLeft, upperRight, lowerLeft, lowerRight;  // what the screen shows
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class RendererTurnTest : public RendererTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RendererTurnTest, AnAsymmetricSpriteTurnsAndMirrorsWithItsTransform) {
    const TurnCase& c = GetParam();
    GameObject* o = SpriteAt("Q", Quadrants(), {0, 0});
    // Samples lie 50 out on both axes, the middle of each unscaled quadrant. They stay inside the
    // stretched case too: 1.5 by 0.8, turned by 90, reaches 80 sideways and 150 upwards.
    o->transform().SetLocalAngle(c.angle);
    o->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    // Flipping must look the same as an x scale of -1, so the FlipX and MirrorX cases expect equal
    // colours.
    o->GetComponent<SpriteRenderer>()->flipX = c.flipX;
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-50, 50}), c.upperLeft)) << "upper left";
    EXPECT_TRUE(ColorNear(AtCanvas({50, 50}), c.upperRight)) << "upper right";
    EXPECT_TRUE(ColorNear(AtCanvas({-50, -50}), c.lowerLeft)) << "lower left";
    EXPECT_TRUE(ColorNear(AtCanvas({50, -50}), c.lowerRight)) << "lower right";
}

INSTANTIATE_TEST_SUITE_P(
    Turns, RendererTurnTest,
    ::testing::Values(TurnCase{"Upright", 0, {1, 1}, false, kRed, kGreen, kBlue, kWhite},
                      // Counter-clockwise: the top-right corner comes round to the top-left.
                      TurnCase{"Turn90", 90, {1, 1}, false, kGreen, kWhite, kRed, kBlue},
                      TurnCase{"Turn180", 180, {1, 1}, false, kWhite, kBlue, kGreen, kRed},
                      TurnCase{"TurnMinus90", -90, {1, 1}, false, kBlue, kRed, kWhite, kGreen},
                      TurnCase{"MirrorX", 0, {-1, 1}, false, kGreen, kRed, kWhite, kBlue},
                      TurnCase{"MirrorY", 0, {1, -1}, false, kBlue, kWhite, kRed, kGreen},
                      TurnCase{"FlipX", 0, {1, 1}, true, kGreen, kRed, kWhite, kBlue},
                      // Mirrored, then turned: the picture's diagonal flip.
                      TurnCase{"MirrorXTurn90", 90, {-1, 1}, false, kRed, kBlue, kGreen, kWhite},
                      TurnCase{"Stretched", 90, {1.5f, 0.8f}, false, kGreen, kWhite, kRed, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, ShearedSpriteStillCoversItsShape) {
    // A turned child of a parent stretched unevenly is a parallelogram, drawn as geometry:
    // here the 100 x 100 square turned 45 degrees, then stretched to reach 212 along x and
    // 35 along y.
    GameObject* parent = world.CreateObject("Parent", &canvas->transform());
    parent->transform().SetLocalScale({3, 0.5f, 1});
    GameObject* o = SpriteAt("Q", SolidSprite("Test/Shear/Red", kRed), {0, 0}, parent);
    o->transform().SetLocalAngle(45);
    Render();
    // The diamond holds a point when |x| / 212 + |y| / 35 is at most 1. (100, 30) gives about 0.47
    // + 0.86 = 1.33, so it is outside although the bounding box holds it.
    EXPECT_TRUE(ColorNear(AtCanvas({0, 0}), kRed));
    EXPECT_TRUE(ColorNear(AtCanvas({150, 0}), kRed));
    EXPECT_TRUE(ColorNear(AtCanvas({0, 20}), kRed));
    EXPECT_TRUE(ColorNear(AtCanvas({0, 50}), kBlack));
    EXPECT_TRUE(ColorNear(AtCanvas({100, 30}), kBlack));
}

// ---------------------------------------------------------------- rectangles and triangles

class Shapes : public Drawable {
  public:
    // Set this before the first Render, since calling an empty std::function throws. It gets the
    // object's local-to-world transform, so shapes given in local units follow the object.
    std::function<void(RenderContext&, const Affine2D&)> draw;
    void Draw(RenderContext& ctx) override { draw(ctx, transform().LocalToWorld()); }
};

TEST_F(RendererTest, RectanglesFillUprightAndTurned) {
    GameObject* o = world.CreateObject("Rects", &canvas->transform());
    o->AddComponent<Shapes>()->draw = [](RenderContext& ctx, const Affine2D& m) {
        ctx.DrawRect(m, {-300, -50, 100, 100}, kGreen);
        // The extra transform acts on the points before m does, so the rectangle turns about its
        // own centre and the offset of 200 is in the object's units.
        ctx.DrawRect(m * Affine2D::Trs({200, 0}, 45, {1, 1}), {-50, -50, 100, 100}, kRed);
    };
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-250, 0}), kGreen));
    EXPECT_TRUE(ColorNear(AtCanvas({-190, 0}), kBlack));
    // A diamond reaches 70 out along the axes and not into the corners of its box.
    EXPECT_TRUE(ColorNear(AtCanvas({200, 0}), kRed));
    // The half-diagonal is about 70.7, so 62 along the axis is inside, while (42, 42) is outside
    // because 42 + 42 = 84.
    EXPECT_TRUE(ColorNear(AtCanvas({200 + 62, 0}), kRed));
    EXPECT_TRUE(ColorNear(AtCanvas({200 + 42, 42}), kBlack));
}

TEST_F(RendererTest, TrianglesAreTexturedByUvFromTheLowerLeft) {
    GameObject* o = world.CreateObject("Tris", &canvas->transform());
    auto quads = Quadrants();
    // Captured by value, the shared pointer keeps the sprite alive as long as the drawing
    // function, while DrawTriangles gets a plain pointer.
    o->AddComponent<Shapes>()->draw = [quads](RenderContext& ctx, const Affine2D& m) {
        // The sprite's lower half, on a quad 200 wide and 100 high.
        Color w = kWhite;
        Vertex a{{-100, -50}, {0, 0}, w}, b{{100, -50}, {1, 0}, w};
        Vertex c{{-100, 50}, {0, 0.5f}, w}, d{{100, 50}, {1, 0.5f}, w};
        // Two triangles sharing the edge from b to c make the quad. With v running upwards from 0
        // to 0.5, blue and white show; were it to run downwards, red and green would.
        ctx.DrawTriangles(quads.get(), {a, b, c, c, b, d}, m);
        Vertex e{{-100, 100}, {}, kGreen}, f{{100, 100}, {}, kGreen}, g{{0, 200}, {}, kGreen};
        ctx.DrawTriangles(nullptr, {e, f, g}, m);
    };
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-50, 0}), kBlue));
    EXPECT_TRUE(ColorNear(AtCanvas({50, 0}), kWhite));
    EXPECT_TRUE(ColorNear(AtCanvas({0, 130}), kGreen));
    EXPECT_TRUE(ColorNear(AtCanvas({90, 190}), kBlack));
}

// ---------------------------------------------------------------- pixel sprites

TEST_F(RendererTest, PixelSpritesShowOnlyTheirCut) {
    // 4 x 2: the left half red, the right half blue.
    auto rgba = std::make_shared<std::vector<uint8_t>>();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgba->insert(rgba->end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    // A cut is x, y, width and height in source pixels. Once scaled, one source pixel covers 100
    // units, so the samples 20 from the edges would show a blend if smoothing reached past the cut
    // into the other colour.
    auto right = Sprite::FromPixels(rgba, 4, 2, {2, 0, 2, 2});
    auto left = Sprite::FromPixels(rgba, 4, 2, {0, 0, 2, 2});
    ASSERT_TRUE(right && left);
    GameObject* r = SpriteAt("Right", right, {-150, 0});
    GameObject* l = SpriteAt("Left", left, {150, 0});
    r->transform().SetLocalScale({100, 100, 1});  // 200 x 200
    l->transform().SetLocalScale({100, 100, 1});
    Render();
    for (Vec2 p : {Vec2{-230, 0}, Vec2{-150, 0}, Vec2{-70, 0}})
        EXPECT_TRUE(ColorNear(AtCanvas(p), kBlue)) << p.x;
    for (Vec2 p : {Vec2{70, 0}, Vec2{150, 0}, Vec2{230, 0}})
        EXPECT_TRUE(ColorNear(AtCanvas(p), kRed)) << p.x;
}

// ---------------------------------------------------------------- screenshots

TEST_F(RendererTest, WritePngWritesAPictureCairoReadsBack) {
    camera->background = kGreen;
    SpriteAt("A", SolidSprite("Test/Png/Red", kRed), {0, 0});
    Render();
    // The process id in the name keeps test runs going on at the same time from writing over each
    // other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("zv_render_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(renderer->WritePng(path.string()));

    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(img), kHeight);
    // Cairo wants a flush before its pixel data is read directly.
    cairo_surface_flush(img);
    // Rows are stride bytes apart, which may be more than width * 4. The mask drops the top byte
    // and leaves 0xRRGGBB.
    auto pixel = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    };
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), 0xff0000u);
    EXPECT_EQ(pixel(5, 5), 0x00ff00u);
    cairo_surface_destroy(img);
    std::filesystem::remove(path);
}

TEST_F(RendererTest, WritePngToAnUnwritablePlaceFailsWithALine) {
    Render();
    Log::Capture capture;
    EXPECT_FALSE(renderer->WritePng("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(capture.Contains("/nonexistent-dir/shot.png"));
}

TEST(RendererOffscreen, RefusesSizesItCannotMake) {
    // Quiet is a global switch, so it is turned off again at the end. Captured lines must still
    // arrive while it is on, one for each refusal.
    Log::SetQuiet(true);
    Log::Capture capture;
    EXPECT_EQ(Renderer::Offscreen(0, 100), nullptr);
    EXPECT_EQ(Renderer::Offscreen(100, -1), nullptr);
    EXPECT_EQ(capture.Lines().size(), 2u);
    Log::SetQuiet(false);
}

struct Letterbox {
    int width, height;
    Vec2 bar;  // a pixel in a black bar
};

void PrintTo(const Letterbox& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class RendererLetterboxTest : public ::testing::TestWithParam<Letterbox> {};

// At 960 x 960 the scale is min(960 / 1080, 960 / 1920) = 0.5, so the view is 540 wide and starts
// at x 210; the bar point at x 100 lies left of it. The 540 x 1400 case has its bars above and
// below instead.
TEST_P(RendererLetterboxTest, OtherShapesShowTheViewBetweenBlackBars) {
    const Letterbox& c = GetParam();
    World world;
    GameObject* cam = world.CreateObject("Main Camera");
    cam->AddComponent<Camera>()->background = kBlue;
    // Turned sprites take another path through SDL than upright ones: both must land.
    for (float angle : {0.f, 30.f}) {
        GameObject* o = world.CreateObject("Marker");
        o->transform().SetPosition({angle == 0 ? -2.f : 2.f, 3, 0});
        o->transform().SetLocalAngle(angle);
        o->AddComponent<SpriteRenderer>(SolidSprite("Test/Letterbox/Red", kRed, {0.5f, 0.5f}));
    }
    auto r = Renderer::Offscreen(c.width, c.height);
    ASSERT_NE(r, nullptr);
    r->Draw(world);
    float s = std::min(c.width / 1080.f, c.height / 1920.f);
    EXPECT_FLOAT_EQ(r->outputScale(), s);
    // Unlike At, this reads the surface directly: row 0 is the top, and rows are pitch bytes
    // apart.
    auto px = [&](Vec2 p) {
        auto* row = static_cast<const uint8_t*>(r->surface()->pixels) +
                    static_cast<int>(p.y) * r->surface()->pitch;
        return reinterpret_cast<const uint32_t*>(row)[static_cast<int>(p.x)] & 0xffffff;
    };
    Vec2 origin{(c.width - 1080 * s) / 2, (c.height - 1920 * s) / 2};
    auto screen = [&](Vec2 world) {
        // World y goes up and rows go down, hence the minus. At 960 x 960, world (-2, 3) becomes
        // (348, 672) * 0.5 + (210, 0) = (384, 336).
        return origin + Vec2{540 + world.x * 96, 960 - world.y * 96} * s;
    };
    EXPECT_EQ(px(c.bar), 0u);
    EXPECT_EQ(px(screen({0, 0})), 0x0000ffu);
    EXPECT_EQ(px(screen({-2, 3})), 0xff0000u);
    EXPECT_EQ(px(screen({2, 3})), 0xff0000u);
    EXPECT_EQ(px(screen({2.5f, 3})), 0x0000ffu);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RendererLetterboxTest,
                         ::testing::Values(Letterbox{960, 960, {100, 480}},
                                           Letterbox{1200, 900, {1150, 450}},
                                           Letterbox{540, 1400, {270, 100}}));

TEST(RendererWindow, DrawsIntoAWindowsRendererAndScreenshotsIt) {
    // Must be set before the video subsystem starts, as SDL picks its driver then; the dummy
    // driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 400, 400, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        // The inner block ends the life of the Renderer and the World before the SDL renderer,
        // which the test owns, is destroyed below.
        World world;
        world.CreateObject("Main Camera")->AddComponent<Camera>()->background = kBlue;
        GameObject* o = world.CreateObject("Marker");
        o->transform().SetLocalAngle(45);
        o->AddComponent<SpriteRenderer>(SolidSprite("Test/Window/Red", kRed, {1, 1}));
        Renderer r(sdl);
        // The height limits the scale: the view is 1080 * 400 / 1920 = 225 pixels wide, from 87.5
        // to 312.5, so x 20 is in a bar and x 200 in the view.
        EXPECT_NEAR(r.outputScale(), 400 / 1920.f, 1e-4f);
        r.Draw(world);
        auto path = std::filesystem::temp_directory_path() /
                    ("zv_window_" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(r.WritePng(path.string()));
        cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(img), 400);
        EXPECT_EQ(cairo_image_surface_get_height(img), 400);
        auto pixel = [&](int x, int y) {
            auto* row = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img);
            return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
        };
        EXPECT_EQ(pixel(200, 200), 0xff0000u);  // the marker, turned, at the centre
        EXPECT_EQ(pixel(200, 20), 0x0000ffu);   // the view
        EXPECT_EQ(pixel(20, 200), 0u);          // a bar
        cairo_surface_destroy(img);
        std::filesystem::remove(path);
        // Present comes after the screenshot because SDL does not promise what the back buffer
        // holds once it has been presented.
        r.Present();
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
}

// ---------------------------------------------------------------- pictures kept between frames

// A clip region over a fixed rectangle of the world.
class Window : public ClipRegion {
  public:
    // Returned as it is, so moving or scaling the object does not move the clip.
    Rect area;
    Rect WorldClipRect() const override { return area; }
};

// A sprite with something in every pixel: a diagonal blend and a ring, half transparent at
// the edge, so that any pixel drawn otherwise shows.
std::shared_ptr<Sprite> Painted(const std::string& path, Vec2 size) {
    Sprite::Register(path, size, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.2, 0.1, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.3, 0.9, 0.6);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 1, 1, 0.4, 0.8);
        cairo_set_line_width(cr, w / 10);
        cairo_arc(cr, w / 2, h / 2, w / 3, 0, 6.2832);
        cairo_stroke(cr);
    });
    return Sprite::Find(path);
}

struct OutputCase {
    const char* name;
    int width, height;
};

class RendererKeptStartTest : public RendererTest,
                              public ::testing::WithParamInterface<OutputCase> {};

// The same scene drawn every frame by two renderers: one as a window draws (keeping what stays
// the same), one drawing each picture in full. Their pixels must agree in every frame: while
// only what lies late in the draw order moves, when something early changes, when the view
// moves, inside and outside a clip, and letterboxed.
TEST_P(RendererKeptStartTest, PicturesFromTheKeptStartAreThePicturesDrawnInFull) {
    const OutputCase& out = GetParam();
    renderer = Renderer::Offscreen(out.width, out.height);
    auto full = Renderer::Offscreen(out.width, out.height);
    ASSERT_TRUE(renderer && full);

    // Creation order is draw order here. Back, Tilted and Label stand still in most frames, while
    // Inside is the first to move, so the unchanging start ends right at a clipped object.
    GameObject* back = SpriteAt("Back", Painted("Test/Kept/Back", {1000, 1800}), {0, 0});
    GameObject* tilted = SpriteAt("Tilted", Painted("Test/Kept/Tilted", {300, 200}), {-200, 300});
    tilted->transform().SetLocalAngle(30);
    GameObject* label = world.CreateObject("Label", &canvas->transform());
    label->AddComponent<Shapes>()->draw = [](RenderContext& ctx, const Affine2D& m) {
        ctx.DrawText("Level 31\nkept", {60, true, TextAnchor::MiddleCenter}, m,
                     {-300, -100, 600, 200}, kWhite);
        ctx.DrawRect(m * Affine2D::Trs({0, -300}, 20, {1, 1}), {-80, -40, 160, 80}, kGreen);
    };
    GameObject* view = world.CreateObject("View", &canvas->transform());
    // At 96 canvas units to the world unit this spans -192 to 192 across and -576 to -288 upwards.
    // The 400 x 400 Inside sprite overhangs it, so the clip really cuts pixels.
    view->AddComponent<Window>()->area = {-2, -6, 4, 3};  // world units
    GameObject* inside =
        SpriteAt("Inside", Painted("Test/Kept/Inside", {400, 400}), {0, -420}, view);
    GameObject* saw = SpriteAt("Saw", Painted("Test/Kept/Saw", {250, 250}), {250, 600});
    GameObject* ball = SpriteAt("Ball", Painted("Test/Kept/Ball", {120, 120}), {-300, 700});
    GameObject* arc = world.CreateObject("Arc", &canvas->transform());
    auto* arcShape = arc->AddComponent<Shapes>();
    GameObject* glass = SpriteAt("Glass", SolidSprite("Test/Kept/Glass", {1, 1, 1, 0.3f}), {0, 0});

    int fromStart = 0;
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame != 12) {  // frame 12 changes nothing
            saw->transform().SetLocalAngle(7.f * static_cast<float>(frame));
            ball->transform().SetLocalPosition({-300 + 9.f * static_cast<float>(frame), 700, 0});
            inside->transform().SetLocalPosition({3.f * static_cast<float>(frame), -420, 0});
            const float t = static_cast<float>(frame);
            // t is captured by value because the function runs later, inside Draw, and on frame 12
            // the one made in frame 11 is used again.
            arcShape->draw = [t](RenderContext& ctx, const Affine2D& m) {
                Vertex a{{-200, -700}, {0, 0}, kRed}, b{{200, -700 + t}, {1, 0}, kBlue};
                Vertex c{{0, -500}, {0, 1}, kGreen};
                ctx.DrawTriangles(nullptr, {a, b, c}, m);
            };
        }
        // These changes strike at different depths: the very first object, another early one, the
        // camera, and last the topmost object, which leaves what lies before it unchanged.
        if (frame == 20) back->GetComponent<SpriteRenderer>()->SetColor({1, 0.8f, 0.8f, 1});
        if (frame == 26) tilted->SetActive(false);
        if (frame == 30) camera->transform().SetPosition({0.5f, -0.25f, -10});
        if (frame == 34) glass->transform().SetLocalScale({0.5f, 0.5f, 1});
        const bool drew = renderer->Draw(world);
        // With nothing changed Draw returns false, and the surface must still match the full
        // picture in the comparison below.
        EXPECT_EQ(drew, frame != 12);
        // Forces a complete picture, also on frame 12, where this renderer would otherwise find
        // nothing changed either.
        full->Invalidate();
        ASSERT_TRUE(full->Draw(world));
        // A count above zero means this picture began from kept commands instead of from nothing.
        if (renderer->startCommands() > 0) ++fromStart;
        SDL_Surface* a = renderer->surface();
        SDL_Surface* b = full->surface();
        for (int y = 0; y < a->h; ++y) {
            const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
            const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
            // Compares the visible w * 4 bytes of a row, since pitch may add padding whose content
            // means nothing.
            ASSERT_EQ(std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4), 0) << "row " << y;
        }
    }
    // 25 of 40 leaves room for the first picture and for those where something early changed.
    EXPECT_GE(fromStart, 25) << "most pictures start from what stayed the same";
}

// At 700 x 960 the scale is 0.5, leaving bars 80 wide at the sides. At 500 x 1001 it is 500 /
// 1080, about 0.463, so edges fall between pixels, where a partly redrawn picture could differ by
// rounding.
INSTANTIATE_TEST_SUITE_P(Outputs, RendererKeptStartTest,
                         ::testing::Values(OutputCase{"Reference", 1080, 1920},
                                           OutputCase{"Half", 540, 960},
                                           OutputCase{"BarsAtTheSides", 700, 960},
                                           OutputCase{"BarsAboveAndBelow", 500, 1001}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv

// ---------------------------------------------------------------- top inset

namespace zv {
namespace {

// A strip along the top kept for an overlay: the world view is drawn whole below it, smaller
// and centred, and the camera's screen points say the same.
TEST_F(RendererTest, ATopInsetDrawsTheWholeViewBelowTheStripAndPointingAgrees) {
    // The view keeps its shape in the remaining 1728, at scale 0.9: it is 972 wide, centred from x
    // 54 to 1026, with its bottom still at 0.
    camera->topInset = 192;  // a tenth of the screen
    // A sprite covering the view's top edge (world y 10) and one at its lower-left corner.
    SpriteAt("Top", test::SolidSprite("Test/Inset/Red", kRed, {200, 40}), {0, 940});
    SpriteAt("Corner", test::SolidSprite("Test/Inset/Blue", kBlue, {40, 40}), {-520, -940});
    Render();
    const float s = (1920.f - 192.f) / 1920.f;  // the view's scale on the screen
    EXPECT_TRUE(ColorNear(At({540, 1728 - 10 * s}), kRed)) << "the view's top, under the strip";
    EXPECT_TRUE(ColorNear(At({540, 1728 + 40}), Color::Black())) << "nothing in the strip";
    EXPECT_TRUE(ColorNear(At({540 - 520 * s, 20 * s}), kBlue)) << "the view's corner, inset";
    // Going to the screen and back must return the same point. Alone this would also pass with the
    // inset ignored in both directions, hence the two absolute checks after the loop.
    for (Vec2 world : {Vec2{0, 10}, Vec2{-5.625f, -10}, Vec2{2, 3}}) {
        const Vec2 screen = camera->WorldToScreenPoint({world.x, world.y, 0});
        const Vec3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, world.x, 1e-4f);
        EXPECT_NEAR(back.y, world.y, 1e-4f);
    }
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 10, 0}).y, 1728, 1e-3f);
    EXPECT_NEAR(camera->WorldToScreenPoint({-5.625f, -10, 0}).x, 540 - 540 * s, 1e-3f);
}

}  // namespace
}  // namespace zv
