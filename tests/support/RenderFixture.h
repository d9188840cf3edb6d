#pragma once
// Offscreen drawing for the render tests: a world with a main camera and a canvas-like root
// (one local unit = one reference screen unit), a software renderer over a surface, and pixel
// probes at reference screen points.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace zv::test {

/// A sprite filled with one colour.
inline std::shared_ptr<Sprite> SolidSprite(const std::string& path, Color c,
                                           Vec2 size = {100, 100}) {
    Sprite::Register(path, size, [c](cairo_t* cr, double, double) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
    });
    return Sprite::Find(path);
}

inline ::testing::AssertionResult ColorNear(SDL_Color actual, Color expected, int tolerance = 6) {
    auto byte = [](float v) { return static_cast<int>(v * 255.f + 0.5f); };
    int e[3] = {byte(expected.r), byte(expected.g), byte(expected.b)};
    int a[3] = {actual.r, actual.g, actual.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - e[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel is (" << a[0] << ", " << a[1] << ", " << a[2] << "), expected ("
                   << e[0] << ", " << e[1] << ", " << e[2] << ")";
    return ::testing::AssertionSuccess();
}

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 540, kHeight = 960;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        Log::SetQuiet(true);
        renderer = Renderer::Offscreen(kWidth, kHeight);
        ASSERT_NE(renderer, nullptr);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        camera->background = Color::Black();
        canvas = world.CreateObject("Canvas");
        canvas->transform().SetLocalScale({1.f / 96.f, 1.f / 96.f, 1});
    }
    void TearDown() override { Log::SetQuiet(false); }

    /// An object under the canvas at `pos` (canvas units from the screen's centre).
    GameObject* SpriteAt(const std::string& name, std::shared_ptr<Sprite> sprite, Vec2 pos,
                         GameObject* parent = nullptr) {
        GameObject* o =
            world.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
        o->transform().SetLocalPosition(pos);
        o->AddComponent<SpriteRenderer>(std::move(sprite));
        return o;
    }

    void Render() { renderer->Draw(world); }

    /// The pixel at a reference screen point (origin bottom-left, y up).
    SDL_Color At(Vec2 screen) const {
        SDL_Surface* s = renderer->surface();
        float k = static_cast<float>(kHeight) / Camera::kScreenHeight;
        int x = static_cast<int>(screen.x * k),
            y = static_cast<int>((Camera::kScreenHeight - screen.y) * k);
        x = std::clamp(x, 0, s->w - 1);
        y = std::clamp(y, 0, s->h - 1);
        auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                static_cast<Uint8>(p >> 24)};
    }
    /// The pixel at canvas point `p` (from the screen's centre).
    SDL_Color AtCanvas(Vec2 p) const { return At({540 + p.x, 960 + p.y}); }

    World world;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
};

}  // namespace zv::test
