// The game's drawn sprites: every path the game loads is registered at its size, each draws
// something, the tiles run on seamlessly, the shop's balls all look different, and the gallery
// scenes show every registered sprite.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/art/GameArt.h"

using namespace zv;

namespace {

// The table of expected paths, sizes and pivots drives the checks on registration and on visible
// drawing, while the other tests name their own sprites or ask the registry. Pixel checks go
// through Rasterise, which turns a sprite's draw function into a packed Raster in memory, and then
// compare pixels with PixelDiff or read their channels directly. The gallery test works the other
// way round: it loads the scenes and looks for each registered path among their images.
struct Expected {
    std::string path;
    float width, height;
    // Rows of the table that give no pivot get the centre; the two hand sprites override it with
    // {0.3, 0.9}.
    Vec2 pivot = {0.5f, 0.5f};
};

std::vector<Expected> ExpectedSprites() {
    std::vector<Expected> e = {
        {"Sprites/Ball/starBall", 100, 100},
        {"Sprites/Ball/ballShadow", 100, 100},
        {"Sprites/Ball/ballDropShadow", 100, 100},
        {"Sprites/Ball/bomb", 84, 84},
        {"Sprites/Ball/bowlingBall", 100, 100},
        {"Sprites/Bumper/bumper", 100, 100},
        {"Sprites/Start/wall_1", 1080, 1920},
        {"Sprites/Level/wall", 96, 40},
        {"Sprites/Level/block", 100, 100},
        {"Sprites/Level/spikes", 96, 48},
        {"Sprites/Level/spikeWheel", 130, 130},
        {"Sprites/Level/saw", 130, 130},
        {"Sprites/Level/cup", 260, 220},
        {"Sprites/Level/glass", 260, 220},
        {"Sprites/Level/lidLeft", 130, 34},
        {"Sprites/Level/lidRight", 130, 34},
        {"Sprites/Level/startMark", 100, 100},
        {"Sprites/Level/reentry", 80, 80},
        {"Sprites/UI/go", 220, 220},
        {"Sprites/UI/bumperButton", 220, 220},
        {"Sprites/UI/badge", 90, 90},
        {"Sprites/UI/boost", 170, 170},
        {"Sprites/UI/fastReplay", 150, 150},
        {"Sprites/UI/pause", 130, 130},
        {"Sprites/UI/replay", 200, 200},
        {"Sprites/UI/menu", 200, 200},
        {"Sprites/UI/next", 200, 200},
        {"Sprites/UI/watchVideo", 200, 200},
        {"Sprites/UI/leaderboard", 200, 200},
        {"Sprites/UI/facebook", 200, 200},
        {"Sprites/UI/button", 420, 150},
        {"Sprites/UI/panel", 900, 1150},
        {"Sprites/UI/bar", 1080, 170},
        {"Sprites/UI/starEmpty", 200, 200},
        {"Sprites/UI/starGold", 200, 200},
        {"Sprites/UI/hand1", 170, 210, {0.3f, 0.9f}},
        {"Sprites/UI/hand2", 170, 210, {0.3f, 0.9f}},
        {"Sprites/UI/speaker", 130, 130},
        {"Sprites/UI/music", 130, 130},
        {"Sprites/UI/sound", 130, 130},
        {"Sprites/UI/cross", 130, 130},
        {"Sprites/UI/winRays", 900, 900},
        {"Sprites/FX/flame", 64, 64},
        {"Sprites/FX/spark", 32, 32},
        {"Sprites/FX/smoke", 80, 80},
        {"Sprites/FX/shard", 40, 40},
        {"Sprites/FX/glow", 64, 64},
        {"Sprites/FX/arc", 128, 32},
    };
    // The numbered balls run from ball1 to ball20, with no ball0; the shop test below builds the
    // same names.
    for (int i = 1; i <= 20; ++i)
        e.push_back({"Sprites/Ball/ball" + std::to_string(i), 100, 100});
    return e;
}

// A sprite drawn at one pixel per canvas unit: premultiplied ARGB, row by row.
struct Raster {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    // There is no bounds check, so callers must keep x and y inside the raster. In a raster 130
    // wide, pixel (3, 2) is at index 2 * 130 + 3 = 263.
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// The surface is rounded up to whole pixels so that a fractional size is not cut off, while the
// draw function still receives the exact size. A new cairo image surface starts out transparent,
// so whatever the sprite leaves untouched stays 0.
Raster Rasterise(const Sprite& s) {
    Raster r;
    r.width = static_cast<int>(std::ceil(s.size().x));
    r.height = static_cast<int>(std::ceil(s.size().y));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
    cairo_t* cr = cairo_create(surf);
    s.draw()(cr, s.size().x, s.size().y);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly, or pending drawing could be
    // missed.
    cairo_surface_flush(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    // The stride counts bytes and may include padding, so rows are located by byte offset before
    // the cast to 32-bit pixels. The copy drops the padding, leaving exactly width * height
    // entries.
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            r.px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    cairo_surface_destroy(surf);
    return r;
}

// Mean difference of two pixels' four channels, 0 to 255.
double PixelDiff(uint32_t a, uint32_t b) {
    double d = 0;
    // The channels are cast to int because an unsigned subtraction would wrap round. Alpha counts
    // like a colour: opaque black against opaque blue differs by 255 in one channel of four,
    // giving 63.75.
    for (int shift = 0; shift < 32; shift += 8)
        d +=
            std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return d / 4;
}

}  // namespace

TEST(ArtSprites, EveryPathIsThereBeforeMainRunsWithItsSizeAndPivot) {
    // No RegisterGameArt call here: linking the game is enough.
    for (const Expected& e : ExpectedSprites()) {
        SCOPED_TRACE(e.path);
        auto s = Sprite::Find(e.path);
        // Stops the test here, since the lines below dereference the sprite.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size().x, e.width);
        EXPECT_EQ(s->size().y, e.height);
        EXPECT_EQ(s->pivot().x, e.pivot.x);
        EXPECT_EQ(s->pivot().y, e.pivot.y);
        EXPECT_TRUE(s->draw());
    }
}

TEST(ArtSprites, RegisteringAgainKeepsTheSameSprites) {
    auto before = Sprite::Find("Sprites/Ball/starBall");
    ASSERT_TRUE(before);
    RegisterGameArt();
    // An equal id shows that the second registration did not replace the sprite already handed
    // out.
    EXPECT_EQ(Sprite::Find("Sprites/Ball/starBall")->id(), before->id());
}

TEST(ArtSprites, EverySpriteDrawsVisiblePixelsAndNoneFillsItsBoxWithOneColour) {
    for (const Expected& e : ExpectedSprites()) {
        SCOPED_TRACE(e.path);
        Raster r = Rasterise(*Sprite::Find(e.path));
        bool visible = false, varied = false;
        for (uint32_t p : r.px) {
            // The top byte is alpha, so one pixel that is not fully transparent is enough. A solid
            // box passes this and fails the next check, where no pixel differs from the first; an
            // empty raster fails both.
            visible |= (p >> 24) != 0;
            varied |= p != r.px[0];
        }
        EXPECT_TRUE(visible);
        EXPECT_TRUE(varied);
    }
}

TEST(ArtSprites, TilesContinueAcrossTheirLeftAndRightEdges) {
    for (const char* path : {"Sprites/Level/wall", "Sprites/Level/spikes", "Sprites/FX/arc"}) {
        SCOPED_TRACE(path);
        Raster r = Rasterise(*Sprite::Find(path));
        // The last column followed by the first one (the next tile) should differ no more than
        // neighbouring columns inside the tile do; a cut-off detail at an edge breaks this.
        double seam = 0, inside = 0;
        int covered = 0;
        for (int y = 0; y < r.height; ++y) {
            // Counts the rows in which the first column is not fully transparent.
            covered += (r.at(0, y) >> 24) != 0;
            seam += PixelDiff(r.at(r.width - 1, y), r.at(0, y));
            for (int x = 1; x < r.width; ++x)
                inside += PixelDiff(r.at(x - 1, y), r.at(x, y));
        }
        seam /= r.height;
        // A row has one neighbouring pair fewer than it has pixels: 95 pairs in a tile 96 wide.
        inside /= static_cast<double>(r.height) * (r.width - 1);
        // Two empty edges would match perfectly and give a seam of 0, so at least a quarter of the
        // first column must be drawn: 10 of the wall's 40 rows.
        EXPECT_GE(covered, r.height / 4) << "the tile does not reach its edge";
        EXPECT_LT(seam, 8.0);
        // The limit follows the tile's own detail: an inside mean of 1.5 allows a seam below 5.5.
        // The added 1 leaves room for tiles that are almost flat inside, and the fixed limit of 8
        // above takes over for busy ones.
        EXPECT_LT(seam, inside * 3 + 1);
    }
}

TEST(ArtSprites, EveryBallOfTheShopLooksDifferent) {
    std::vector<std::string> paths = {"Sprites/Ball/starBall"};
    for (int i = 1; i <= 20; ++i)
        paths.push_back("Sprites/Ball/ball" + std::to_string(i));
    std::vector<Raster> rasters;
    for (const std::string& p : paths)
        rasters.push_back(Rasterise(*Sprite::Find(p)));
    // Starting j after i compares each pair once, 210 pairs for 21 balls. One index k serves both
    // rasters only because the balls all have the same size, which the table test checks.
    for (size_t i = 0; i < rasters.size(); ++i)
        for (size_t j = i + 1; j < rasters.size(); ++j) {
            double d = 0;
            for (size_t k = 0; k < rasters[i].px.size(); ++k)
                d += PixelDiff(rasters[i].px[k], rasters[j].px[k]);
            // The mean is taken over the whole box, so transparent corners that two balls share
            // pull it down.
            d /= static_cast<double>(rasters[i].px.size());
            EXPECT_GT(d, 12.0) << paths[i] << " and " << paths[j] << " look alike";
        }
}

TEST(ArtSprites, TheTwoGalleryPagesShowEveryRegisteredSprite) {
    std::vector<std::string> shown;
    for (const char* scene : {"ArtGallery", "ArtGallery2"}) {
        World world;
        ASSERT_TRUE(world.LoadSceneNow(scene));
        // Paths are collected as strings because each world, with its images, is gone before the
        // comparison below.
        for (Image* image : world.FindObjectsOfType<Image>())
            if (image->sprite) shown.push_back(image->sprite->path());
    }
    // The registry is the reference here, not the table above, so a newly registered sprite must
    // also be placed in one of the two scenes.
    for (const std::string& path : Sprite::Paths())
        EXPECT_NE(std::find(shown.begin(), shown.end(), path), shown.end()) << path;
}

// The bombs and the bowling ball fly over the dark board: their outline must be light enough to
// follow (the board's night sky is about 0.09 in luminance).
TEST(ArtSprites, TheBoostProjectilesHaveALightOutlineOnTheDarkBoard) {
    for (const char* path : {"Sprites/Ball/bomb", "Sprites/Ball/bowlingBall"}) {
        SCOPED_TRACE(path);
        Raster r = Rasterise(*Sprite::Find(path));
        auto alpha = [&](int x, int y) {
            // Anything beyond the raster counts as transparent, so an outline touching the
            // sprite's box is still found. The 0u keeps both returns the same unsigned type, which
            // the lambda's deduced return type needs.
            if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0u;
            return r.at(x, y) >> 24;
        };
        double sum = 0;
        int edge = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t p = r.at(x, y), a = p >> 24;
                // Leaves out soft, half-covered rim pixels and also guarantees a non-zero alpha
                // for the divisions below.
                if (a < 230) continue;
                bool outer = false;  // within 3 pixels of the outside
                // Looks only left, right, up and down, and stops at the first distance that finds
                // a nearly transparent pixel.
                for (int d = 1; d <= 3 && !outer; ++d)
                    outer = alpha(x - d, y) < 40 || alpha(x + d, y) < 40 || alpha(x, y - d) < 40 ||
                            alpha(x, y + d) < 40;
                if (!outer) continue;
                // The stored colours are premultiplied, so dividing by alpha recovers the colour
                // from 0 to 1: a red byte of 115 at alpha 230 gives 0.5.
                const double red = ((p >> 16) & 255) / double(a),
                             green = ((p >> 8) & 255) / double(a), blue = (p & 255) / double(a);
                // The weights add up to 1, so pure white scores 1 and black 0.
                sum += 0.2126 * red + 0.7152 * green + 0.0722 * blue;
                ++edge;
            }
        // Must come before the mean: it rules out a division by zero and an average over a mere
        // handful of pixels.
        ASSERT_GT(edge, 50);
        EXPECT_GT(sum / edge, 0.45) << "the outline's mean luminance";
    }
}
