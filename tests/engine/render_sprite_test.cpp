/*
 * Checks how sprites are registered, looked up, created without a path and cut from raw pixels.
 * The fixture quiets the log yet captures its lines, so a test can demand silence on success and
 * exactly one line on a failed load or refused image. Cuts and refusals are tables of cases run
 * through parameterised fixtures that inherit the same log handling.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace zv {
namespace {

void Fill(cairo_t* cr, double, double) {
    cairo_paint(cr);
}

// googletest builds a new fixture for every test, so line counts start afresh. Quieting does not
// stop the capture: the tests below still count lines while quiet is on.
class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }
    Log::Capture log;
};

TEST_F(SpriteTest, RegisteredSpritesAreFoundByPath) {
    Sprite::Register("Sprites/Test/star", {120, 80}, Fill, {0.5f, 0});
    auto s = Sprite::Load("Sprites/Test/star");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->path(), "Sprites/Test/star");
    EXPECT_EQ(s->size(), Vec2(120, 80));
    EXPECT_EQ(s->pivot(), Vec2(0.5f, 0));
    // A sprite registered with a draw function has that function and no pixels; FromPixels gives
    // the reverse.
    EXPECT_TRUE(s->draw());
    EXPECT_EQ(s->pixels(), nullptr);
    EXPECT_EQ(Sprite::Find("Sprites/Test/star"), s);
    auto paths = Sprite::Paths();
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Sprites/Test/star"), paths.end());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SpriteTest, RegisteringAPathAgainReplacesItsSpriteUnderANewId) {
    Sprite::Register("Sprites/Test/again", {10, 10}, Fill);
    auto first = Sprite::Find("Sprites/Test/again");
    Sprite::Register("Sprites/Test/again", {20, 10}, Fill);
    auto second = Sprite::Find("Sprites/Test/again");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->size(), Vec2(20, 10));
    // A differing id lets anything keyed by id tell the replacement from the old sprite, though
    // both share a path.
    EXPECT_NE(first->id(), second->id());
    EXPECT_EQ(first->size(), Vec2(10, 10));  // whoever holds the old one still has it whole
    auto paths = Sprite::Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Sprites/Test/again"), 1);
}

TEST_F(SpriteTest, LoadingAMissingPathLogsOneLineNamingIt) {
    EXPECT_EQ(Sprite::Load("Sprites/Test/nowhere"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Sprites/Test/nowhere"));
    // Find is the quiet lookup.
    EXPECT_EQ(Sprite::Find("Sprites/Test/nowhere"), nullptr);
    // Still one line, the one from Load, so Find added none.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SpriteTest, UnregisteredSpritesHaveIdsOfTheirOwn) {
    auto a = Sprite::Create({8, 8}, Fill);
    auto b = Sprite::Create({8, 8}, Fill);
    EXPECT_NE(a->id(), b->id());
    EXPECT_TRUE(a->path().empty());
}

// Opaque white at four bytes a pixel: 64 by 32 gives 8192 bytes. The cast widens the product to
// size_t before it can overflow int.
std::shared_ptr<const std::vector<uint8_t>> Image(int w, int h) {
    return std::make_shared<const std::vector<uint8_t>>(static_cast<size_t>(w) * h * 4, 255);
}

struct CutCase {
    const char* name;
    Rect asked;
    Rect cut;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteCutTest : public SpriteTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SpriteCutTest, FromPixelsCutsWholePixelsInsideTheImage) {
    const CutCase& c = GetParam();
    auto s = Sprite::FromPixels(Image(64, 32), 64, 32, c.asked, {0, 1});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixelRect(), c.cut);
    EXPECT_EQ(s->size(), c.cut.size());
    EXPECT_EQ(s->pivot(), Vec2(0, 1));
    EXPECT_EQ(s->pixelWidth(), 64);
    EXPECT_EQ(s->pixelHeight(), 32);
    EXPECT_FALSE(s->draw());
    EXPECT_TRUE(log.Lines().empty());
}

// The cut is clipped to the image: 48 + 32 = 80 stops at 64, leaving width 16. Edges are rounded,
// not sizes: in Fractions, y runs from 0.6 to 10.4, which becomes 1 to 10, so the height is 9
// although 9.8 alone would round to 10.
INSTANTIATE_TEST_SUITE_P(
    Cuts, SpriteCutTest,
    ::testing::Values(CutCase{"Whole", {0, 0, 64, 32}, {0, 0, 64, 32}},
                      CutCase{"Inside", {16, 8, 32, 16}, {16, 8, 32, 16}},
                      CutCase{"PastTheRight", {48, 0, 32, 32}, {48, 0, 16, 32}},
                      CutCase{"BeforeTheTop", {0, -8, 10, 16}, {0, 0, 10, 8}},
                      CutCase{"Fractions", {0.4f, 0.6f, 9.8f, 9.8f}, {0, 1, 10, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadPixels {
    const char* name;
    std::shared_ptr<const std::vector<uint8_t>> pixels;
    int width, height;
    Rect cut;
};

void PrintTo(const BadPixels& c, std::ostream* os) {
    *os << c.name;
}

class SpriteBadPixelsTest : public SpriteTest, public ::testing::WithParamInterface<BadPixels> {};

TEST_P(SpriteBadPixelsTest, RefusedWithOneLine) {
    const BadPixels& c = GetParam();
    EXPECT_EQ(Sprite::FromPixels(c.pixels, c.width, c.height, c.cut), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// Each case breaks one requirement. TooFewBytes has 4 * 3 * 4 = 48 bytes where a 4 by 4 image
// needs 64, and CutOutside starts at x 5, past the width of 4, so clipping leaves nothing.
INSTANTIATE_TEST_SUITE_P(Bad, SpriteBadPixelsTest,
                         ::testing::Values(BadPixels{"NoPixels", nullptr, 4, 4, {0, 0, 4, 4}},
                                           BadPixels{
                                               "TooFewBytes", Image(4, 3), 4, 4, {0, 0, 4, 4}},
                                           BadPixels{"NoSize", Image(4, 4), 0, 4, {0, 0, 4, 4}},
                                           BadPixels{"CutOutside", Image(4, 4), 4, 4, {5, 0, 2, 2}},
                                           BadPixels{"EmptyCut", Image(4, 4), 4, 4, {1, 1, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
