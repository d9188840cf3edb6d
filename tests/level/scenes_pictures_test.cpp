// The pictures of a level as the window draws them, frame after frame from the board kept
// drawn, are the pictures drawn in full: through the opening scroll, the solution placed, the
// drop with its fire, the saws, gears and barriers moving.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Gameplay.h"

using namespace zv;

namespace {

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b, int* row) {
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) != 0) {
            *row = y;
            return false;
        }
    }
    return true;
}

TEST(LevelPictures, TheKeptBoardDrawsThePicturesOfLevel31PixelForPixel) {
    Log::SetQuiet(true);
    constexpr int kLevel = 31;
    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    ASSERT_TRUE(w.LoadSceneNow("Level" + std::to_string(kLevel)));
    auto kept = Renderer::Offscreen(540, 960);
    auto full = Renderer::Offscreen(540, 960);
    ASSERT_TRUE(kept && full);

    int fromStart = 0, frames = 0;
    auto frame = [&] {
        engine.Frame();
        ++frames;
        kept->Draw(w);
        full->Invalidate();
        full->Draw(w);
        if (kept->startCommands() > 0) ++fromStart;
        int row = -1;
        return SamePixels(kept->surface(), full->surface(), &row)
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "frame " << frames << ", row " << row;
    };

    auto* g = w.FindObjectOfType<Gameplay>();
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 600 && g->starting; ++i)
        ASSERT_TRUE(frame());  // the board scrolls down to the cup: everything moves
    auto data = LevelFile::Load(LevelFile::PathFor(kLevel));
    ASSERT_TRUE(data.has_value());
    GameObject* board = w.FindWithTag("scrollContainer");
    for (auto& b : data->solution)
        g->SpawnBumper({b.x, b.boardRelative ? board->transform().position().y + b.y : b.y, 0});
    g->CalculateScroll();
    const int scrolled = frames;
    for (int i = 0; i < 240; ++i)
        ASSERT_TRUE(frame());
    EXPECT_GT(fromStart, (frames - scrolled) / 2) << "once the board stands still, most "
                                                     "pictures start from it";
    Log::SetQuiet(false);
}

}  // namespace
