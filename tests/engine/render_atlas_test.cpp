/*
 * Checks how sprites become textures: shared pages that grow, separate textures for large or pixel
 * sprites, freeing after disuse, and pictures drawn ahead or kept on disk. AtlasTest gives each
 * test an offscreen renderer and a fresh atlas; PictureTest adds a temporary folder for kept
 * pictures. Most tests ask the atlas for a sprite's entry and compare its rectangle, texture or
 * pixels, while the two AtlasRasterise tests look at the drawn pixels with no renderer at all. The
 * picture tests count calls of a sprite's draw function to tell a reused picture from one drawn
 * again. Work done on another thread is waited for by polling the file it leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/render/internal/PictureFile.h"
#include "engine/render/internal/SpriteAtlas.h"
#include "support/RenderFixture.h"

namespace zv {
namespace {

void Fill(cairo_t* cr, double, double) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class AtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        renderer = Renderer::Offscreen(108, 192);
        // A fatal failure here skips the test body, but TearDown still runs; resetting the empty
        // atlas pointer is then harmless.
        ASSERT_NE(renderer, nullptr);
        atlas = std::make_unique<SpriteAtlas>(renderer->sdlRenderer());
    }
    void TearDown() override {
        // The atlas goes before the renderer it was built on, because destroying an SDL renderer
        // also frees the textures made from it.
        atlas.reset();
        Log::SetQuiet(false);
    }
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SpriteAtlas> atlas;
};

TEST_F(AtlasTest, SmallSpritesShareAPageWithoutOverlapping) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    // 7 and 5 share no factor, so widths of 100 to 160 and heights of 60 to 140 combine into 35
    // different sizes; sprite 8, for example, is 110 x 120.
    for (int i = 0; i < 60; ++i)
        sprites.push_back(Sprite::Create({100.f + i % 7 * 10, 60.f + i % 5 * 20}, Fill));
    // Copies, so each rectangle stays as it was first handed out and can be compared with what the
    // atlas answers later.
    std::vector<SpriteAtlas::Entry> entries;
    for (auto& s : sprites)
        entries.push_back(atlas->Get(*s));
    EXPECT_EQ(atlas->pageCount(), 1u);
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_NE(entries[i].texture, nullptr);
        // The page may have grown into a bigger texture since; ask again for where it is now.
        EXPECT_EQ(atlas->Get(*sprites[i]).texture, atlas->Get(*sprites[0]).texture);
        // With no scale set, one sprite unit is expected to be one pixel.
        EXPECT_EQ(entries[i].rect.w, static_cast<int>(sprites[i]->size().x));
        EXPECT_EQ(entries[i].rect.h, static_cast<int>(sprites[i]->size().y));
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(entries[i].rect, entries[j].rect)) << i << " and " << j;
    }
    // Asking again finds the same place.
    EXPECT_EQ(atlas->Get(*sprites[5]).rect.x, entries[5].rect.x);
    EXPECT_EQ(atlas->Get(*sprites[5]).rect.y, entries[5].rect.y);
}

TEST_F(AtlasTest, APageGrowsAsItFillsAndKeepsWhatItHolds) {
    auto red = Sprite::Create({100, 60}, [](cairo_t* cr, double, double) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
    });
    // Copied rather than held by reference: the texture height and position from before the growth
    // are needed for the comparisons below.
    const SpriteAtlas::Entry first = atlas->Get(*red);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_LT(first.textureHeight, first.textureWidth) << "a new page starts with few rows";
    std::vector<std::shared_ptr<Sprite>> more;
    for (int i = 0; i < 30; ++i) {  // about six shelves of five
        more.push_back(Sprite::Create({300, 200.f + i % 3 * 40}, Fill));
        atlas->Get(*more.back());
    }
    EXPECT_EQ(atlas->pageCount(), 1u);
    const SpriteAtlas::Entry& now = atlas->Get(*red);
    EXPECT_GT(now.textureHeight, first.textureHeight);
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1536 & 1535
    // is 1024.
    EXPECT_EQ(now.textureHeight & (now.textureHeight - 1), 0) << "a power of two";
    // Growth may change the texture and its height but not the place, so a rectangle handed out
    // earlier still points at the same sprite.
    EXPECT_EQ(now.rect.x, first.rect.x);
    EXPECT_EQ(now.rect.y, first.rect.y);
    // The red sprite's pixels came along into the bigger texture.
    void* pixels = nullptr;
    // SDL gives the pitch in bytes, hence the division by 4 to step through 32-bit pixels. The
    // locked pointer starts at the rectangle's corner, so the centre of this 100 x 60 sprite is
    // row 30, column 50, whatever its place in the page.
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(now.texture, &now.rect, &pixels, &pitch), 0) << SDL_GetError();
    const uint32_t centre =
        static_cast<const uint32_t*>(pixels)[(now.rect.h / 2) * (pitch / 4) + now.rect.w / 2];
    SDL_UnlockTexture(now.texture);
    // Alpha is in the top byte, then red, green and blue: opaque red.
    EXPECT_EQ(centre, 0xffff0000u);
}

TEST_F(AtlasTest, SpritesAreDrawnAtTheRasterScaleAndLargeOnesStandAlone) {
    // Set before the first Get, so that every sprite here is drawn at two pixels per unit: 30 x 20
    // becomes 60 x 40.
    atlas->SetScale(2);
    auto small = Sprite::Create({30, 20}, Fill);
    const auto& e = atlas->Get(*small);
    EXPECT_EQ(e.rect.w, 60);
    EXPECT_EQ(e.rect.h, 40);
    auto big = Sprite::Create({1500, 600}, Fill);
    const auto& b = atlas->Get(*big);
    ASSERT_NE(b.texture, nullptr);
    EXPECT_TRUE(b.ownTexture);
    EXPECT_EQ(b.rect.w, 3000);
    EXPECT_EQ(b.rect.h, 1200);
    // The one page is the small sprite's; the big one added none.
    EXPECT_EQ(atlas->pageCount(), 1u);
    // Capped so that no texture passes the limit.
    auto huge = Sprite::Create({5000, 1000}, Fill);
    const auto& h = atlas->Get(*huge);
    ASSERT_NE(h.texture, nullptr);
    EXPECT_LE(h.textureWidth, SpriteAtlas::kMaxTextureSize);
    // At scale 2 this sprite would be 10000 x 2000. It has to shrink to fit, yet stay wider than
    // 4000 and keep its shape, 1000 / 5000 = 0.2, within the rounding to whole pixels.
    EXPECT_GT(h.rect.w, 4000);
    EXPECT_NEAR(static_cast<float>(h.rect.h) / h.rect.w, 0.2f, 0.01f);
}

TEST_F(AtlasTest, SpritesWithNothingToDrawGetNoTextureAndOneLine) {
    Log::Capture log;
    Sprite blank("Sprites/Test/blank", {10, 10}, {0.5f, 0.5f});  // no draw function
    EXPECT_EQ(atlas->Get(blank).texture, nullptr);
    EXPECT_EQ(atlas->Get(blank).texture, nullptr);
    auto flat = Sprite::Create({0, 10}, Fill);
    EXPECT_EQ(atlas->Get(*flat).texture, nullptr);
    // Three requests but two lines: the second request for the blank sprite is silent, and the
    // flat one, which has a draw function but no width, logs its own.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("Sprites/Test/blank"));
}

TEST_F(AtlasTest, PixelSpritesAreFreedAfterGoingUndrawn) {
    auto rgba = std::make_shared<const std::vector<uint8_t>>(16 * 16 * 4, 200);
    auto kept = Sprite::FromPixels(rgba, 16, 16, {0, 0, 16, 16});
    auto dropped = Sprite::FromPixels(rgba, 16, 16, {0, 0, 8, 8});
    ASSERT_NE(atlas->Get(*dropped).texture, nullptr);
    SDL_Texture* keptTexture = atlas->Get(*kept).texture;
    EXPECT_EQ(atlas->size(), 2u);
    // Over 720 frames one sprite is asked for before each EndFrame and the other not at all. The
    // exact age at which a sprite is freed is not pinned down, just that it falls within this
    // span.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        EXPECT_EQ(atlas->Get(*kept).texture, keptTexture);
        atlas->EndFrame();
    }
    EXPECT_EQ(atlas->size(), 1u);
    EXPECT_EQ(atlas->pageCount(), 0u);  // pixel sprites never take page space
    // The freed one is made again when it is drawn again.
    EXPECT_NE(atlas->Get(*dropped).texture, nullptr);
    EXPECT_EQ(atlas->size(), 2u);
}

TEST(AtlasRasterise, GivesStraightAlphaWithEdgesBledFromTheirNeighbours) {
    // The left half of a 4 x 1 sprite half-transparent orange, the right half empty.
    auto s = Sprite::Create({4, 1}, [](cairo_t* cr, double, double h) {
        // Cairo stores premultiplied colour, about (128, 64, 0) at alpha 128. Dividing by the
        // alpha must bring back 255 red and 128 green, with a little room for rounding in the
        // green.
        cairo_set_source_rgba(cr, 1, 0.5, 0, 0.5);
        cairo_rectangle(cr, 0, 0, 2, h);
        cairo_fill(cr);
    });
    int w = 0, h = 0;
    auto px = SpriteAtlas::Rasterise(*s, 1, 4096, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 1);
    auto channel = [&](int i, int shift) { return static_cast<int>((px[i] >> shift) & 0xff); };
    EXPECT_NEAR(channel(0, 24), 128, 1);
    EXPECT_EQ(channel(0, 16), 255);
    EXPECT_NEAR(channel(0, 8), 128, 2);
    // The first clear pixel takes its neighbour's colour, still fully transparent.
    EXPECT_EQ(channel(2, 24), 0);
    EXPECT_EQ(channel(2, 16), 255);
    EXPECT_NEAR(channel(2, 8), 128, 2);
}

TEST(AtlasRasterise, APaddedPictureIsThePictureWithItsEdgesRepeatedAround) {
    // A diagonal gradient over half the box, so every edge pixel differs from its neighbours.
    auto s = Sprite::Create({7, 5}, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 1, 0.4);
        cairo_set_source(cr, g);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        // The triangle covers the upper left half, leaving clear pixels along the right and bottom
        // edges, so the border is also compared where colour was bled.
        cairo_line_to(cr, 0, h);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    for (int pad : {1, 2}) {
        SCOPED_TRACE(pad);
        int w = 0, h = 0, pw = 0, ph = 0;
        const auto plain = SpriteAtlas::Rasterise(*s, 3, 4096, &w, &h);
        const auto padded = SpriteAtlas::Rasterise(*s, 3, 4096, pad, &pw, &ph);
        // The reported size leaves the border out, though the pixels include it: 7 x 5 at scale 3
        // is 21 x 15, and with a pad of 1 the buffer holds 23 x 17 = 391 pixels.
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
        const int ow = w + 2 * pad, oh = h + 2 * pad;
        ASSERT_EQ(padded.size(), static_cast<size_t>(ow * oh));
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                // Maps each padded pixel to the nearest one of the plain picture. With a pad of 2
                // and width 21, column 0 gives -2 and clamps to 0, and column 24 gives 22 and
                // clamps to 20.
                const int sx = std::clamp(x - pad, 0, w - 1), sy = std::clamp(y - pad, 0, h - 1);
                ASSERT_EQ(padded[static_cast<size_t>(y * ow + x)],
                          plain[static_cast<size_t>(sy * w + sx)])
                    << x << "," << y;
            }
    }
}

// The pixels of an entry, read back from its texture (the software renderer's can be locked).
std::vector<uint32_t> PixelsOf(const SpriteAtlas::Entry& e) {
    std::vector<uint32_t> out;
    void* pixels = nullptr;
    int pitch = 0;
    // Rows are pitch bytes apart, which can be more than the rectangle's width, so the pixels are
    // copied out one by one into a tight buffer while the lock is held.
    if (SDL_LockTexture(e.texture, &e.rect, &pixels, &pitch) != 0) return out;
    for (int y = 0; y < e.rect.h; ++y)
        for (int x = 0; x < e.rect.w; ++x)
            out.push_back(static_cast<const uint32_t*>(pixels)[y * (pitch / 4) + x]);
    SDL_UnlockTexture(e.texture);
    return out;
}

// A radial glow that counts how often it is drawn.
std::shared_ptr<Sprite> CountedGlow(std::atomic<int>* draws) {
    // The draw function keeps the bare pointer, so the counter must outlive the sprite. It is
    // atomic because drawing ahead can run on another thread.
    return Sprite::Create({60, 40}, [draws](cairo_t* cr, double w, double h) {
        ++*draws;
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.8, 0.2, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.1, 1, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

class PictureTest : public AtlasTest {
  protected:
    void SetUp() override {
        AtlasTest::SetUp();
        // Process id and test name keep runs side by side out of each other's files. Whatever an
        // earlier run left is removed, and the folder is not created here.
        folder = std::filesystem::temp_directory_path() /
                 ("zv-pictures-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        AtlasTest::TearDown();
    }
    // Waits until the thread that drew a picture ahead has kept it.
    bool WaitForFile(const std::string& file) {
        // Gives up after 500 waits of 10 ms, about five seconds, so a picture that is not written
        // fails the test instead of hanging it.
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(file);
    }
    // Waits until `file` holds a sound picture of `sprite` again.
    bool KeptAgain(const std::string& file, const Sprite& sprite) {
        const uint64_t key = PictureFile::KeyFor(sprite, 60, 40, 1);
        // Existence is not enough here, since the old file is already there; the file must read
        // back under this sprite's key, and an empty result means not yet.
        for (int i = 0; i < 500; ++i) {
            Log::Capture ignored;  // the damaged file, until it is replaced
            if (!PictureFile::Read(file, key, 60, 40, 1).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::filesystem::path folder;
};

TEST_F(PictureTest, APictureDrawnAheadIsTheOneTheAtlasWouldDraw) {
    std::atomic<int> draws{0};
    auto glow = CountedGlow(&draws);
    const std::vector<uint32_t> own = PixelsOf(atlas->Get(*glow));
    EXPECT_EQ(draws, 1);

    // A new sprite with the same drawing: the atlas has no entry for it, so its picture must come
    // from the work done ahead.
    auto again = CountedGlow(&draws);
    SpriteAtlas::DrawAhead(again, 1);
    const std::vector<uint32_t> ahead = PixelsOf(atlas->Get(*again));
    EXPECT_EQ(draws, 2) << "drawn once, ahead, and not again by the atlas";
    EXPECT_EQ(ahead, own);

    // Drawn ahead at another scale, the atlas draws it itself at its own.
    auto other = CountedGlow(&draws);
    SpriteAtlas::DrawAhead(other, 2);
    EXPECT_EQ(PixelsOf(atlas->Get(*other)), own);
    // Two more draws: one ahead at scale 2, which does not fit this atlas, and one by the atlas at
    // scale 1.
    EXPECT_EQ(draws, 4);
}

TEST_F(PictureTest, AKeptPictureIsReadBackAndAStaleOrDamagedOneDrawnAgain) {
    std::atomic<int> draws{0};
    auto glow = CountedGlow(&draws);
    const std::string file = PictureFile::PathFor(folder.string(), glow->path());
    SpriteAtlas::DrawAhead(glow, 1, folder.string());
    const std::vector<uint32_t> drawn = PixelsOf(atlas->Get(*glow));
    // The atlas can have the picture before the file is written, so the test waits before relying
    // on the file.
    ASSERT_TRUE(WaitForFile(file));
    ASSERT_EQ(draws, 1);

    // The next start of the same program reads it instead of drawing it.
    auto reread = [&] {
        // An empty atlas stands for a new start: it holds no entry for the glow, so the pixels
        // come from the kept file or from another draw, and the counter tells which.
        SpriteAtlas fresh(renderer->sdlRenderer());
        SpriteAtlas::DrawAhead(glow, 1, folder.string());
        return PixelsOf(fresh.Get(*glow));
    };
    EXPECT_EQ(reread(), drawn);
    EXPECT_EQ(draws, 1);

    // Damaged: a pixel changed, cut short, or longer than it says. Each is drawn again (and
    // logged) and kept anew, then read again as before.
    struct Damage {
        const char* what;
        void (*apply)(const std::string& file);
    };
    const Damage damages[] = {
        {"a changed pixel",
         [](const std::string& f) {
             // Opened for reading as well as writing, because writing alone would empty the file
             // instead of changing one byte in it.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(200);
             io.put('\x5a');
         }},
        {"cut short",
         [](const std::string& f) {
             std::filesystem::resize_file(f, std::filesystem::file_size(f) - 4);
         }},
        {"too long", [](const std::string& f) { std::ofstream(f, std::ios::app) << "more"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        d.apply(file);
        const int before = draws;
        Log::Capture log;
        EXPECT_EQ(reread(), drawn);
        // One more draw shows that the damaged file was rejected, not shown.
        EXPECT_EQ(draws, before + 1);
        EXPECT_TRUE(log.Contains("damaged"));
        // Without this wait the next reread could still meet the damaged file and draw once more.
        // It also leaves a sound file for the next kind of damage.
        ASSERT_TRUE(KeptAgain(file, *glow));
        EXPECT_EQ(reread(), drawn);
        EXPECT_EQ(draws, before + 1);
    }

    // Stale: kept for another sprite (another build gives another key the same way). Drawn
    // again without a word.
    auto other = CountedGlow(&draws);
    const uint64_t otherKey = PictureFile::KeyFor(*other, 60, 40, 1);
    ASSERT_NE(otherKey, PictureFile::KeyFor(*glow, 60, 40, 1));
    // A well-formed file under the wrong key: 62 x 42 is the 60 x 40 picture with one pixel around
    // it. Its filler value 7 would show up in the comparison below if the file were used.
    ASSERT_TRUE(PictureFile::Write(file, otherKey, 60, 40, 1, std::vector<uint32_t>(62 * 42, 7)));
    const int before = draws;
    Log::Capture log;
    EXPECT_EQ(reread(), drawn);
    EXPECT_EQ(draws, before + 1);
    // A key that does not match is an ordinary case, unlike damage, so nothing is logged.
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_TRUE(KeptAgain(file, *glow));
}

}  // namespace
}  // namespace zv
