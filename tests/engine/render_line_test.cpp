#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "support/RenderFixture.h"

namespace zv {
namespace {

using test::ColorNear;

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1}, kGreen{0, 1, 0, 1};

class LineTest : public test::RenderFixture {
  protected:
    LineRenderer* MakeLine(std::vector<Vec2> points, float width, bool worldSpace = false) {
        GameObject* o = world.CreateObject("Line", &canvas->transform());
        auto* l = o->AddComponent<LineRenderer>();
        l->points = std::move(points);
        l->useWorldSpace = worldSpace;
        l->startWidth = l->endWidth = width;
        return l;
    }
};

TEST_F(LineTest, ASolidLineCoversItsPointsAndNothingBeside) {
    // Local points under the canvas: canvas units from the screen's centre.
    LineRenderer* l = MakeLine({{-300, -300}, {0, 200}, {300, -300}}, 30);
    l->color = kGreen;
    Render();
    for (Vec2 p : {Vec2{-300 + 6, -300 + 10}, Vec2{-150, -50}, Vec2{0, 195}, Vec2{150, -50},
                   Vec2{300 - 6, -300 + 10}})
        EXPECT_TRUE(ColorNear(AtCanvas(p), kGreen)) << p.x << ", " << p.y;
    for (Vec2 p : {Vec2{-150 + 40, -50}, Vec2{0, 0}, Vec2{0, 240}, Vec2{-340, -300}})
        EXPECT_TRUE(ColorNear(AtCanvas(p), kBlack)) << p.x << ", " << p.y;
}

TEST_F(LineTest, WorldSpacePointsIgnoreTheObjectsTransform) {
    LineRenderer* l = MakeLine({{-2, 5}, {2, 5}}, 0.4f, true);  // world units
    l->color = kGreen;
    l->transform().SetLocalPosition({200, -400, 0});  // moving the object moves nothing
    Render();
    EXPECT_TRUE(ColorNear(At({540, 960 + 5 * 96}), kGreen));
    EXPECT_TRUE(ColorNear(At({540 + 150, 960 + 5 * 96 + 15}), kGreen));
    EXPECT_TRUE(ColorNear(At({540 + 150, 960 + 5 * 96 + 30}), kBlack));

    l->useWorldSpace = false;  // the same numbers in canvas units: a speck near the object
    Render();
    EXPECT_TRUE(ColorNear(At({540, 960 + 5 * 96}), kBlack));
}

TEST_F(LineTest, WidthRunsFromStartToEnd) {
    LineRenderer* l = MakeLine({{-400, 0}, {400, 0}}, 0);
    l->startWidth = 100;
    l->endWidth = 10;
    l->color = kGreen;
    Render();
    EXPECT_TRUE(ColorNear(AtCanvas({-380, 40}), kGreen));
    EXPECT_TRUE(ColorNear(AtCanvas({380, 40}), kBlack));
    EXPECT_TRUE(ColorNear(AtCanvas({380, 0}), kGreen));
}

// 100 x 20: the left half red, the right half blue.
std::shared_ptr<Sprite> Halves() {
    Sprite::Register("Test/Line/Halves", {100, 20}, [](cairo_t* cr, double w, double h) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, w / 2, h);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, w / 2, 0, w / 2, h);
        cairo_fill(cr);
    });
    return Sprite::Find("Test/Line/Halves");
}

struct TextureCase {
    const char* name;
    LineRenderer::TextureMode mode;
    Vec2 scale, offset;
    // The colours at x = -350, -250, ..., 350 along a line from -400 to 400.
    std::vector<Color> expected;
};

void PrintTo(const TextureCase& c, std::ostream* os) {
    *os << c.name;
}

class LineTextureTest : public LineTest, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(LineTextureTest, TheTextureRepeatsAndScrollsAlongTheLine) {
    const TextureCase& c = GetParam();
    LineRenderer* l = MakeLine({{-400, 0}, {-100, 0}, {400, 0}}, 40);
    l->texture = Halves();
    l->textureMode = c.mode;
    l->textureScale = c.scale;
    l->textureOffset = c.offset;
    Render();
    for (size_t i = 0; i < c.expected.size(); ++i) {
        float x = -350 + 100.f * static_cast<float>(i);
        EXPECT_TRUE(ColorNear(AtCanvas({x, 0}), c.expected[i], 12)) << "at x " << x;
    }
}

const Color R = kRed, B = kBlue;
using Mode = LineRenderer::TextureMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, LineTextureTest,
    ::testing::Values(
        // Once over the whole 800: red then blue.
        TextureCase{"Stretch", Mode::Stretch, {1, 1}, {0, 0}, {R, R, R, R, B, B, B, B}},
        TextureCase{"StretchTwice", Mode::Stretch, {2, 1}, {0, 0}, {R, R, B, B, R, R, B, B}},
        // Every 200 units: red for 100, blue for 100, across the join in the middle.
        TextureCase{"Tile", Mode::Tile, {1 / 200.f, 1}, {0, 0}, {R, B, R, B, R, B, R, B}},
        // Scrolled half a repeat, the colours swap.
        TextureCase{
            "TileScrolled", Mode::Tile, {1 / 200.f, 1}, {0.5f, 0}, {B, R, B, R, B, R, B, R}},
        TextureCase{
            "TileScrolledFar", Mode::Tile, {1 / 200.f, 1}, {-7.5f, 0}, {B, R, B, R, B, R, B, R}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineTriangles, EveryPieceOfATiledTextureStaysInsideTheSprite) {
    LineRenderer l;
    l.points = {{0, 0}, {3.3f, 0}, {3.3f, 2.2f}};
    l.texture = Sprite::Create({10, 10}, [](cairo_t*, double, double) {});
    l.textureMode = LineRenderer::TextureMode::Tile;
    l.textureScale = {1, 2};
    l.textureOffset = {0.25f, 0.5f};
    std::vector<Vertex> tris = l.BuildTriangles();
    ASSERT_EQ(tris.size() % 3, 0u);
    // Along, u runs 0.25 .. 3.55 on the first segment (4 pieces) and on to 5.75 on the second
    // (3 pieces); across, v runs 0.5 .. 2.5 (3 bands).
    EXPECT_EQ(tris.size() / 6, 21u);
    for (const Vertex& v : tris) {
        EXPECT_GE(v.uv.x, -1e-5f);
        EXPECT_LE(v.uv.x, 1 + 1e-5f);
        EXPECT_GE(v.uv.y, -1e-5f);
        EXPECT_LE(v.uv.y, 1 + 1e-5f);
    }
    // Fewer than two distinct points draw nothing.
    l.points = {{1, 1}, {1, 1}};
    EXPECT_TRUE(l.BuildTriangles().empty());
}

}  // namespace
}  // namespace zv
