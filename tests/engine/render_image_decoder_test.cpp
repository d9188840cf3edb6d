#include <cairo.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ImageDecoder.h"

namespace zv {
namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba PixelAt(const DecodedImage& img, int x, int y) {
    const uint8_t* p = img.rgba->data() + (static_cast<size_t>(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// 4 x 3: opaque red top-left, half-transparent green top-right, the rest opaque blue.
std::string MakePng() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_t* cr = cairo_create(s);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
    cairo_rectangle(cr, 3, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(s, AppendBytes, &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

// 16 x 8, left half red, right half blue; or all mid-grey in one channel; progressive if asked.
std::string MakeJpeg(bool grey = false, bool progressive = false) {
    const int w = 16, h = 8, channels = grey ? 1 : 3;
    std::vector<unsigned char> pixels(w * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(y * w + x) * channels];
            if (grey) {
                p[0] = 128;
            } else {
                p[0] = x < w / 2 ? 255 : 0;
                p[1] = 0;
                p[2] = x < w / 2 ? 0 : 255;
            }
        }
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = channels;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &pixels[info.next_scanline * w * channels];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

void PutBigEndian(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}

// A real PNG whose header claims w x h (its checksum no longer matches: a picture within the
// limits then fails as damaged data, one beyond them is refused before that).
std::string PngClaiming(uint32_t w, uint32_t h) {
    std::string png = MakePng();
    PutBigEndian(png, 16, w, 4);
    PutBigEndian(png, 20, h, 4);
    return png;
}

// A real JPEG (baseline or progressive) whose frame header claims w x h.
std::string JpegClaiming(uint32_t w, uint32_t h, bool progressive) {
    std::string jpeg = MakeJpeg(false, progressive);
    const char marker = progressive ? '\xc2' : '\xc0';
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == '\xff' && jpeg[i + 1] == marker) {
            PutBigEndian(jpeg, i + 5, h, 2);
            PutBigEndian(jpeg, i + 7, w, 2);
            break;
        }
    return jpeg;
}

class ImageDecoderTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }
    Log::Capture log;
};

TEST_F(ImageDecoderTest, PngBecomesStraightRgba) {
    auto img = DecodeImage(MakePng());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 3);
    ASSERT_EQ(img->rgba->size(), 4u * 3 * 4);
    Rgba red = PixelAt(*img, 0, 0);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(red.a, 255);
    // Cairo keeps it premultiplied (0, 128, 0, 128): straight alpha gives the full green back.
    Rgba green = PixelAt(*img, 3, 0);
    EXPECT_EQ(green.r, 0);
    EXPECT_GE(green.g, 254);
    EXPECT_EQ(green.b, 0);
    EXPECT_NEAR(green.a, 128, 1);
    Rgba blue = PixelAt(*img, 2, 2);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(blue.a, 255);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ImageDecoderTest, JpegBecomesOpaqueRgba) {
    auto img = DecodeImage(MakeJpeg());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 8);
    ASSERT_EQ(img->rgba->size(), 16u * 8 * 4);
    Rgba left = PixelAt(*img, 1, 4), right = PixelAt(*img, 14, 4);
    EXPECT_GT(left.r, 220);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.b, 220);
    EXPECT_LT(right.r, 40);
    EXPECT_EQ(left.a, 255);
    EXPECT_EQ(right.a, 255);

    auto grey = DecodeImage(MakeJpeg(true));
    ASSERT_TRUE(grey);
    Rgba g = PixelAt(*grey, 5, 5);
    EXPECT_NEAR(g.r, 128, 2);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    EXPECT_EQ(g.a, 255);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ImageDecoderTest, BadBytesLogOneLineAndGiveNothing) {
    const std::string png = MakePng(), jpeg = MakeJpeg();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", "<html>not found</html>"},
        {"png signature only", png.substr(0, 8)},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"png without its end", png.substr(0, png.size() - 12)},
        {"jpeg signature only", jpeg.substr(0, 3)},
        {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2)},
        {"jpeg header then garbage", jpeg.substr(0, 20) + std::string(200, '\x55')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(DecodeImage(c.bytes));
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Image decode failed"), std::string::npos) << lines[0];
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The picture bombs: a header claiming a huge picture is refused at once, by the header, with
// one line that gives the claimed size, before anything is allocated for the pixels (a bomb of
// 30984 x 57333 would otherwise ask for gigabytes).
TEST_F(ImageDecoderTest, PicturesBeyondTheLimitsAreRefusedByTheirHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"png 12000 x 12000", PngClaiming(12000, 12000), true},
        {"png one pixel too wide", PngClaiming(kMaxImageSide + 1, 1), true},
        {"png one row too many pixels", PngClaiming(2048, 2049), true},
        {"png 4096 x 1024 (within)", PngClaiming(4096, 1024), false},
        {"png of width 0", PngClaiming(0, 16), true},
        {"png of 2^32 - 1 a side", PngClaiming(0xffffffff, 0xffffffff), true},
        {"baseline jpeg 30984 x 57333", JpegClaiming(30984, 57333, false), true},
        {"progressive jpeg 30984 x 57333", JpegClaiming(30984, 57333, true), true},
        {"progressive jpeg 2048 x 2049", JpegClaiming(2048, 2049, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_FALSE(DecodeImage(c.bytes));
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find("refused") != std::string::npos, c.refused) << lines[0];
    }
    log.Clear();
    EXPECT_FALSE(DecodeImage(JpegClaiming(30984, 57333, true)));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "Image decode failed: JPEG of 30984x57333 pixels refused (at most "
                               "4096 a side and 4194304 pixels)"});
    // A progressive picture within the limits decodes.
    auto progressive = DecodeImage(MakeJpeg(false, true));
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->width, 16);
}

// Decoded on the worker: the same picture as at once, and a failure's line is written when the
// caller takes the result, on its own thread, not while the worker runs.
TEST_F(ImageDecoderTest, AJobDecodesOnTheWorkerAndReportsWhenTaken) {
    auto good = ImageDecodeJob::Start(MakePng());
    auto bomb = ImageDecodeJob::Start(PngClaiming(12000, 12000));
    auto dropped = ImageDecodeJob::Start(MakeJpeg());
    dropped.reset();  // its caller is gone: the worker never decodes it
    for (int i = 0; i < 5000 && !(good->done() && bomb->done()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(good->done() && bomb->done());
    EXPECT_TRUE(log.Lines().empty());
    auto image = good->Take();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(PixelAt(*image, 0, 0).r, 255);
    EXPECT_FALSE(bomb->Take());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("PNG of 12000x12000 pixels refused"), std::string::npos);
}

}  // namespace
}  // namespace zv
