/*
 * Checks text measuring by itself, then text as it lands on a rendered surface. The drawing tests
 * put a Label under the canvas, call Render, and read the surface back through LitPixels, which
 * turns bright pixels into a count and a bounding box in canvas units. Expectations are therefore
 * about visible ink, not the measured box, and carry tolerances for glyph shape and pixel size.
 * Labels must be set up before Render, and LitPixels describes the latest render.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Drawable.h"
#include "engine/render/internal/Fonts.h"
#include "engine/render/internal/RenderContext.h"
#include "support/RenderFixture.h"

namespace zv {
namespace {

TEST(FontsMeasure, GrowsWithTheSizeTheCharactersAndTheLines) {
    Vec2 base = Fonts::Measure("Level 12", 40, false);
    ASSERT_GT(base.x, 0);
    ASSERT_GT(base.y, 0);
    Vec2 bigger = Fonts::Measure("Level 12", 80, false);
    // Doubling the font size should double both sides; the ratio may be off by 0.1, from 1.9 to
    // 2.1.
    EXPECT_NEAR(bigger.x / base.x, 2.f, 0.1f);
    EXPECT_NEAR(bigger.y / base.y, 2.f, 0.1f);
    EXPECT_GT(Fonts::Measure("Level 123", 40, false).x, base.x);
    EXPECT_GT(Fonts::Measure("Level 12", 40, true).x, base.x);

    // Lines stack; the widest sets the width.
    Vec2 two = Fonts::Measure("Level\nLevel 12", 40, false);
    EXPECT_FLOAT_EQ(two.x, base.x);
    EXPECT_GT(two.y, base.y * 1.8f);
    // A trailing newline counts as one more line, even with nothing on it.
    EXPECT_GT(Fonts::Measure("Level 12\n", 40, false).y, base.y);
}

TEST(FontsMeasure, NothingToMeasureIsZero) {
    EXPECT_EQ(Fonts::Measure("", 40, false), Vec2(0, 0));
    EXPECT_EQ(Fonts::Measure("Play", 0, false), Vec2(0, 0));
    // A negative size gives zero like size 0, not a negative or mirrored extent.
    EXPECT_EQ(Fonts::Measure("Play", -5, true), Vec2(0, 0));
}

TEST(FontsMeasure, FindsBothDejaVuFaces) {
    EXPECT_NE(Fonts::Path(false).find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(Fonts::Path(true).find("DejaVuSans-Bold.ttf"), std::string::npos);
}

// The smallest Drawable that hands its fields to DrawText, so these tests exercise text rendering
// without the layout of a UI text component. The rect is in the label's own space and is carried
// to the world by its transform.
class Label : public Drawable {
  public:
    std::string text;
    TextStyle style;
    Rect rect;
    Color color = Color::White();
    void Draw(RenderContext& ctx) override {
        ctx.DrawText(text, style, transform().LocalToWorld(), rect, color);
    }
};

class TextTest : public test::RenderFixture {
  protected:
    Label* MakeLabel(const std::string& text, float size, Rect rect,
                     TextAnchor anchor = TextAnchor::MiddleCenter) {
        GameObject* o = world.CreateObject("Label", &canvas->transform());
        auto* l = o->AddComponent<Label>();
        l->text = text;
        l->style.fontSize = size;
        l->style.alignment = anchor;
        l->rect = rect;
        return l;
    }

    struct Lit {
        int count = 0;
        Rect bounds;  // canvas units
    };
    /// The pixels brighter than the black background, in canvas units from the centre.
    Lit LitPixels() const {
        // Pixel rows run downwards from the top left, while canvas units run upwards from the
        // centre, hence the 540 and 960 offsets and the flipped y. At two units per pixel, pixel
        // (270, 480) has its top left corner at (0, 0) and covers x 0 to 2 and y -2 to 0.
        SDL_Surface* s = renderer->surface();
        float perPixel = Camera::kScreenHeight / static_cast<float>(kHeight);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        Lit lit;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Pitch is in bytes and may include row padding, so it is divided by 4 to step in
                // 32-bit pixels; the surface must have four bytes per pixel.
                uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
                // Takes the brightest channel, so pure red text counts as lit just as white does.
                // Faint antialiased edges below 64 are left out.
                if (std::max({(p >> 16) & 255, (p >> 8) & 255, p & 255}) < 64) continue;
                ++lit.count;
                float cx = x * perPixel - 540, cy = 960 - y * perPixel;
                x0 = std::min(x0, cx);
                x1 = std::max(x1, cx + perPixel);
                y0 = std::min(y0, cy - perPixel);
                y1 = std::max(y1, cy);
            }
        // With nothing lit the extremes still hold their 1e9 starting values, so bounds is left
        // alone; check count before relying on it.
        if (lit.count) lit.bounds = {x0, y0, x1 - x0, y1 - y0};
        return lit;
    }
};

TEST_F(TextTest, DrawnTextFillsAsMuchAsItMeasuresInsideItsRect) {
    Rect rect{-400, -100, 800, 200};
    Label* l = MakeLabel("Level 12", 80, rect);
    l->color = {1, 0, 0, 1};
    Render();
    Lit lit = LitPixels();
    ASSERT_GT(lit.count, 200);
    EXPECT_GE(lit.bounds.x, rect.x);
    EXPECT_GE(lit.bounds.y, rect.y);
    EXPECT_LE(lit.bounds.x + lit.bounds.width, rect.x + rect.width);
    EXPECT_LE(lit.bounds.y + lit.bounds.height, rect.y + rect.height);
    // Drawn at half the canvas resolution, it still spans what it measures at full size.
    Vec2 size = Fonts::Measure("Level 12", 80, false);
    EXPECT_NEAR(lit.bounds.width, size.x, size.x * 0.08f);
    // Measured height includes room above and below the glyphs that this text leaves unlit, so the
    // ink must be shorter.
    EXPECT_LT(lit.bounds.height, size.y);
    EXPECT_NEAR(lit.bounds.center().x, 0, 8);
    // Coloured by modulation: red, never white.
    SDL_Color mid{};
    // Steps across the middle of the text until it meets a strongly red pixel, since a fixed point
    // could fall in a gap between glyphs. If none is found, the check on red fails.
    for (float x = lit.bounds.x; x < lit.bounds.x + lit.bounds.width && mid.r < 200; x += 2)
        mid = AtCanvas({x, lit.bounds.center().y});
    EXPECT_GT(mid.r, 200);
    EXPECT_LT(mid.g, 40);
}

TEST_F(TextTest, SecondLineSitsBelowTheFirst) {
    MakeLabel("Top", 60, {-400, -300, 800, 600}, TextAnchor::UpperCenter);
    Render();
    Lit one = LitPixels();
    // Changes the one label in place. The upper anchor holds the first line still, so the added
    // line can extend the ink only downwards.
    world.FindObjectOfType<Label>()->text = "Top\nTop";
    Render();
    Lit two = LitPixels();
    EXPECT_NEAR(two.bounds.y + two.bounds.height, one.bounds.y + one.bounds.height, 2);
    EXPECT_NEAR(two.bounds.width, one.bounds.width, 2);
    EXPECT_NEAR(two.count, 2 * one.count, one.count / 10);
    // Both lines have the same glyphs, so the drop in the bottom edge is the line spacing: between
    // 1 and 1.5 times the font size of 60.
    float lineStep = one.bounds.y - two.bounds.y;
    EXPECT_GT(lineStep, 60);
    EXPECT_LT(lineStep, 90);
}

struct AnchorCase {
    TextAnchor anchor;
    int row, col;  // 0 top/left, 1 middle, 2 bottom/right
};

void PrintTo(const AnchorCase& c, std::ostream* os) {
    *os << "row " << c.row << " column " << c.col;
}

class TextAnchorTest : public TextTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TextAnchorTest, TextSitsAtItsAnchorInTheRect) {
    const AnchorCase& c = GetParam();
    // Centred on the origin, so a middle anchor should put the ink's centre near 0 on that axis.
    Rect rect{-400, -400, 800, 800};
    MakeLabel("Ball", 60, rect, c.anchor);
    Render();
    Lit lit = LitPixels();
    ASSERT_GT(lit.count, 50);
    const float slack = 20;  // glyph bearings and the space above capitals
    float left = lit.bounds.x, right = lit.bounds.x + lit.bounds.width;
    float bottom = lit.bounds.y, top = lit.bounds.y + lit.bounds.height;
    switch (c.col) {
        case 0:
            EXPECT_NEAR(left, rect.x, slack);
            break;
        case 1:
            EXPECT_NEAR((left + right) / 2, 0, slack);
            break;
        case 2:
            EXPECT_NEAR(right, rect.x + rect.width, slack);
            break;
    }
    switch (c.row) {
        case 0:
            // Y grows upwards, so the top row is matched against rect.y + height and the bottom
            // row against rect.y.
            EXPECT_NEAR(top, rect.y + rect.height, slack);
            break;
        case 1:
            EXPECT_NEAR((top + bottom) / 2, 0, slack);
            break;
        case 2:
            EXPECT_NEAR(bottom, rect.y, slack);
            break;
    }
}

// The four corners and the middle take every row and column value at least once.
INSTANTIATE_TEST_SUITE_P(Anchors, TextAnchorTest,
                         ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0, 0},
                                           AnchorCase{TextAnchor::MiddleCenter, 1, 1},
                                           AnchorCase{TextAnchor::LowerRight, 2, 2},
                                           AnchorCase{TextAnchor::UpperRight, 0, 2},
                                           AnchorCase{TextAnchor::LowerLeft, 2, 0}));

TEST_F(TextTest, TextTurnsWithItsObject) {
    Label* l = MakeLabel("Level 12", 60, {-300, -50, 600, 100});
    l->transform().SetLocalAngle(90);
    Render();
    Lit lit = LitPixels();
    ASSERT_GT(lit.count, 100);
    // Unturned, this text is much wider than high; a quarter turn swaps the two.
    EXPECT_GT(lit.bounds.height, 2 * lit.bounds.width);
}

TEST_F(TextTest, NoTextOrTooSmallTextDrawsNothing) {
    MakeLabel("", 60, {-300, -50, 600, 100});
    // The size is positive but covers about a quarter of a pixel at two units per pixel, so no ink
    // may appear.
    MakeLabel("tiny", 0.5f, {-300, -50, 600, 100});
    Render();
    EXPECT_EQ(LitPixels().count, 0);
}

}  // namespace
}  // namespace zv
