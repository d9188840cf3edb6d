// The cost to the frame of profile pictures, bombs among them: the leaderboard window shows one
// row whose picture is (a) an ordinary 128 x 128 PNG, (b) the largest picture accepted, a
// 2048 x 2048 JPEG, (c) a PNG whose header claims 12000 x 12000 pixels and (d) a progressive
// JPEG whose header claims 30984 x 57333. The real window fetches and decodes it: the Graph API
// and the picture's address are answered by the HTTP client's stand-in, so the figures are the
// game's own work, not a network's. For each picture it prints the longest frame from the
// window's opening until the picture is shown or refused, and how long that took:
// `picture_frame_ms_<what>=T` and `picture_ready_ms_<what>=T`.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Image.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/online/LeaderboardAnim.h"
#include "platform/social/FacebookSdk.h"

using namespace zv;

namespace {

// Cairo hands the encoded file over in pieces, and the callback appends each one to the string
// passed as its closure.
std::string Png(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.3, 0.5, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* o, const unsigned char* d, unsigned int n) {
            static_cast<std::string*>(o)->append(reinterpret_cast<const char*>(d), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

std::string Jpeg(int w, int h, bool progressive) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    // Multiplying the index by a large odd constant and keeping bits 24 to 31 scatters
    // neighbouring bytes: i = 1 gives 158 and i = 2 gives 60. A flat picture would leave the
    // decoder little work.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);  // detail to decode
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates its own. buf and size can be read only after
    // jpeg_finish_compress, and freeing the memory is left to the caller.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and overwrite earlier choices, so they come after the
    // input fields and before quality and progression.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &px[static_cast<size_t>(c.next_scanline) * w * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<char*>(buf), size);
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

// Overwrites in place, high byte first, without changing the length, so at + bytes must not pass
// the end of b. 12000 in four bytes becomes 00 00 2E E0.
void PutBigEndian(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}

// A small real picture whose header claims w x h: all a decoder reads before it allocates.
std::string PngClaiming(uint32_t w, uint32_t h) {
    std::string png = Png(16, 16);
    // The eight-byte signature, the chunk length and the chunk type put IHDR's width at byte 16
    // and its height at byte 20.
    PutBigEndian(png, 16, w, 4);
    PutBigEndian(png, 20, h, 4);
    return png;
}

std::string ProgressiveJpegClaiming(uint32_t w, uint32_t h) {
    std::string jpeg = Jpeg(16, 16, true);
    // FF C2 marks a progressive frame header. After the marker come two bytes of length and one of
    // precision, then the height at i + 5 and the width at i + 7, the reverse of PNG's order. Both
    // fields are 16-bit, so a claim stops at 65535. The loop bound keeps the last byte written, i
    // + 8, inside the string.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == '\xff' && jpeg[i + 1] == '\xc2') {
            PutBigEndian(jpeg, i + 5, h, 2);
            PutBigEndian(jpeg, i + 7, w, 2);
            break;
        }
    return jpeg;
}

HttpClient::StandInAnswer Answer(std::string body) {
    HttpClient::StandInAnswer a;
    a.body = std::move(body);
    return a;
}

struct Figure {
    double longestFrameMs = 0;
    double readyMs = 0;
};

Figure Measure(const std::string& picture) {
    Settings& s = Settings::Get();
    s.Reset();
    s.Set("facebook.app_id", std::string("4242"));
    s.Set("facebook.client_token", std::string("client-token"));
    s.Set("facebook.graph_url", std::string("http://graph.invalid"));
    Engine engine;
    engine.http().SetStandIn([&picture](const HttpRequestOptions& o) {
        // This test has to precede the next one: "/device/login" is also part of
        // "/device/login_status", so a status poll would otherwise get the code answer instead of
        // the token.
        if (o.url.find("/device/login_status") != std::string::npos)
            return Answer(R"({"access_token":"token","expires_in":5183944})");
        if (o.url.find("/device/login") != std::string::npos)
            return Answer(R"({"code":"c","user_code":"U","expires_in":420,"interval":1})");
        if (o.url.find("files.invalid") != std::string::npos) return Answer(picture);
        if (o.url.find("/picture") != std::string::npos)
            return Answer(R"({"data":{"url":"http://files.invalid/p"}})");
        return Answer(R"({"id":"10001","name":"Ann"})");
    });
    World& w = engine.world();
    auto* aws = w.CreateObject("AwsManager")->AddComponent<AwsManager>();
    auto* board = w.CreateObject("Leaderboard")->AddComponent<Leaderboard>();
    // The Facebook clock reads this variable. The login loop moves it on two seconds a frame, more
    // than the one-second interval in the login answer, so polling needs no real waiting.
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    aws->facebook().SetClock([&now] { return now; });
    aws->facebook().SetBrowserOpener([](const std::string&) { return true; });
    aws->facebook().Init(nullptr);
    aws->facebook().LogInWithReadPermissions({"public_profile"}, [](const FacebookLoginResult&) {});
    for (int i = 0; i < 10 && !aws->facebook().IsLoggedIn(); ++i) {
        engine.Frame();
        now += std::chrono::seconds(2);
    }
    if (!aws->facebook().IsLoggedIn()) std::abort();
    aws->fbId = "10001";

    Log::Capture log;
    aws->globalData.emplace_back("20002", 1200);
    // readyMs counts from here and so includes ShowLeaderboard, whereas longestFrameMs covers only
    // the engine.Frame calls below.
    const auto opened = std::chrono::steady_clock::now();
    board->ResetCamera();
    board->ShowLeaderboard(7);
    auto* anim = board->leaderboardTable->GetComponent<LeaderboardAnim>();
    Figure f;
    for (int i = 0; i < 20000; ++i) {
        const auto a = std::chrono::steady_clock::now();
        engine.Frame();
        const auto b = std::chrono::steady_clock::now();
        f.longestFrameMs =
            std::max(f.longestFrameMs, std::chrono::duration<double, std::milli>(b - a).count());
        Image* image =
            anim->globalProfileImages.empty() ? nullptr : anim->globalProfileImages[0].get();
        // Shown means the row's image has a sprite. Refused is recognised solely by this log text,
        // so rewording that message would leave the loop running to its limit for a refused
        // picture. The frame that settles it already counts towards the longest.
        if ((image && image->sprite) || log.Contains("Image decode failed")) {
            f.readyMs = std::chrono::duration<double, std::milli>(b - opened).count();
            break;
        }
    }
    if (std::getenv("ZV_BENCH_LOG"))
        for (const std::string& l : log.Lines())
            std::fprintf(stderr, "%s\n", l.c_str());
    board->HideLeaderboard();
    engine.Frame();
    return f;
}

}  // namespace

int main() {
    Log::SetQuiet(true);
    const struct {
        const char* what;
        std::string bytes;
    } pictures[] = {
        {"png_128", Png(128, 128)},
        {"jpeg_2048", Jpeg(2048, 2048, false)},
        {"png_bomb_12000", PngClaiming(12000, 12000)},
        {"jpeg_bomb_30984x57333", ProgressiveJpegClaiming(30984, 57333)},
    };
    for (const auto& p : pictures) {
        Figure median{};
        std::vector<Figure> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(Measure(p.bytes));
        std::sort(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) {
            return a.longestFrameMs < b.longestFrameMs;
        });
        // The runs are ordered by longest frame, so readyMs comes from the run in the middle of
        // that order and need not be the median of the ready times.
        median = runs[runs.size() / 2];
        std::printf("picture_frame_ms_%s=%.2f\n", p.what, median.longestFrameMs);
        std::printf("picture_ready_ms_%s=%.2f\n", p.what, median.readyMs);
    }
    return 0;
}
