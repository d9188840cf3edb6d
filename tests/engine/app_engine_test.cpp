// The engine as a whole, headless: the frame drives every system, the preferences commit at the
// frame's end, a screenshot shows the scene.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/InputRouter.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace zv;

namespace {

// Gives each test a folder for the files it writes. The process id in its name keeps test programs
// running at the same time apart.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("zv-engine-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

/// A camera, a floor and a ball under a canvas, and a red button at the screen's centre.
GameObject* BuildScene(World& w, bool* clicked) {
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->background = Color::Rgb(0, 0, 255);
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* floor = w.CreateObject("floor", &canvas->transform());
    // The floor lies level below the ball's start and spans x = 0, where the ball falls.
    floor->AddComponent<EdgeCollider2D>()->SetPoints({{-500, -800}, {500, -800}});
    GameObject* ball = w.CreateObject("ball", &canvas->transform());
    ball->transform().SetLocalPosition({0, 400, 0});
    ball->AddComponent<CircleCollider2D>()->SetRadius(50);
    ball->AddComponent<Rigidbody2D>();
    GameObject* button = w.CreateObject("button", &canvas->transform());
    auto* rt = button->AddComponent<RectTransform>();
    rt->SetSizeDelta({200, 200});
    button->AddComponent<Image>()->SetColor(Color::Rgb(255, 0, 0));
    // The listener keeps the bare pointer, so the caller's flag has to outlive the engine; both
    // callers' flags do.
    button->AddComponent<Button>()->AddListener([clicked] { *clicked = true; });
    return ball;
}

TEST_F(EngineTest, AFrameRunsInputPhysicsAndTheStoreCommit) {
    EngineOptions o;
    o.prefsPath = (dir_ / "prefs.db").string();
    bool clicked = false;
    {
        Engine engine(o);
        GameObject* ball = BuildScene(engine.world(), &clicked);
        engine.Frames(30);
        // This limit is in world units, while the 400 given in BuildScene is local to the canvas,
        // so the two cannot be compared directly.
        EXPECT_LT(ball->transform().position().y, 4.16f);  // it falls under gravity
        // Press and release both come before the one frame that follows, and the click must have
        // reached the listener by the end of it.
        engine.input().PointerDown({540, 960});
        engine.input().PointerUp({540, 960});
        engine.Frame();
        EXPECT_TRUE(clicked);

        engine.prefs().SetInt("coinCount", 12);
        engine.Frame();
        // Committed at the frame's end: another reader of the file sees it at once.
        Prefs reader(o.prefsPath);
        EXPECT_EQ(reader.GetInt("coinCount"), 12);
    }
}

TEST_F(EngineTest, AScreenshotShowsTheScene) {
    Engine engine;
    // Only here because BuildScene needs somewhere to point its listener; this test never clicks.
    bool clicked = false;
    BuildScene(engine.world(), &clicked);
    engine.Frame();
    std::string png = (dir_ / "shot.png").string();
    ASSERT_TRUE(engine.Screenshot(png, 540, 960));
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 540);
    EXPECT_EQ(cairo_image_surface_get_height(s), 960);
    // Rows are found by cairo's stride, which may be wider than the pixels need, and each pixel
    // takes 4 bytes: (20, 20) is at 20 * stride + 80. Copying them into an integer gives alpha in
    // the top byte, and the mask drops it, leaving red, green and blue.
    auto pixel = [&](int x, int y) {
        const unsigned char* d = cairo_image_surface_get_data(s);
        uint32_t v;
        std::memcpy(&v, d + y * cairo_image_surface_get_stride(s) + x * 4, 4);
        return v & 0xffffff;
    };
    EXPECT_EQ(pixel(270, 480), 0xff0000u);  // the button in the middle
    EXPECT_EQ(pixel(20, 20), 0x0000ffu);    // the camera's background
    // The pixel data belongs to the surface, so this has to follow the last read.
    cairo_surface_destroy(s);
}

TEST_F(EngineTest, ASeedRepeatsTheRun) {
    auto run = [](uint64_t seed) {
        EngineOptions o;
        o.seed = seed;
        Engine engine(o);
        // The draw comes from a static generator. The second run would simply continue the first
        // one's sequence if building an engine did not seed it again.
        return Random::Range(0, 1000000);
    };
    EXPECT_EQ(run(5), run(5));
}

}  // namespace
