// The cost of a level frame: the simulation of a level in play against its Box2D step, a
// picture of it drawn by the software renderer at the full 1080 x 1920 (the window's fallback
// when there is no GPU), alone and as the window's loop runs it, and the frame that opens the
// leaderboard window on its fullest tables, with a thousand friends too. Prints
// `level_frame_us=T`, `level_frame_vs_box2d_ratio=R`, `software_draw_ms=T`,
// `software_frame_ms=T`, `leaderboard_open_ms=T` and `leaderboard_1000_friends_ms=T` as its
// last lines.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Gameplay.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/online/LeaderboardAnim.h"

using namespace zv;

namespace {

/// A level in play: the solution placed, Go pressed, the ball falling.
struct LevelInPlay {
    Engine engine;
    int level;
    explicit LevelInPlay(int n) : level(n) {
        World& w = engine.world();
        w.LoadSceneNow("Loading");
        w.LoadSceneNow("Level" + std::to_string(n));
        auto* g = w.FindObjectOfType<Gameplay>();
        for (int i = 0; i < 3600 && g->starting; ++i)
            w.Frame();
        if (auto d = LevelFile::Load(LevelFile::PathFor(n))) {
            GameObject* board = w.FindWithTag("scrollContainer");
            for (auto& b : d->solution)
                g->SpawnBumper(
                    {b.x, b.boardRelative ? board->transform().position().y + b.y : b.y, 0});
        }
        g->CalculateScroll();
        engine.Frames(40);
    }
};

template <class F>
double MedianMicros(int reps, F f) {
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a)
                        .count());
    }
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

// The busiest level that exists: the one whose frame, with its solution in play, costs the
// most (its walls, hazards and moving parts all count, as much as they cost). Found once.
int BusiestLevel() {
    static const int busiest = [] {
        int best = 2;
        double most = -1;
        for (int n : LevelFile::Available()) {
            LevelInPlay play(n);
            const double us = MedianMicros(120, [&] { play.engine.Frame(); });
            if (us > most) most = us, best = n;
        }
        return best;
    }();
    return busiest;
}

/// A level frame against the Box2D step inside it, over the first five seconds of play (the
/// frames level_frame_us takes its median of): the frames' time over the time b2World::Step
/// took in them (Box2D's own profile of each step). The median of three plays.
double LevelFrameVsBox2dRatio(int level) {
    constexpr int kPlays = 3, kFrames = 300;
    std::vector<double> ratios;
    for (int p = 0; p < kPlays; ++p) {
        LevelInPlay play(level);
        double frameMs = 0, stepMs = 0;
        for (int i = 0; i < kFrames; ++i) {
            auto a = std::chrono::steady_clock::now();
            play.engine.Frame();
            frameMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                    .count();
            stepMs += play.engine.physics().b2().GetProfile().step;
        }
        ratios.push_back(frameMs / stepMs);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[kPlays / 2];
}

void BM_LevelFrame(benchmark::State& state) {
    LevelInPlay play(BusiestLevel());
    for (auto _ : state)
        play.engine.Frame();
}
BENCHMARK(BM_LevelFrame);

/// The first five seconds of play, the ball falling through the level; the level is set up
/// outside the timed region.
void BM_LevelFirstSeconds(benchmark::State& state) {
    const int level = BusiestLevel();
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<LevelInPlay>(level);
        state.ResumeTiming();
        play->engine.Frames(300);
        state.PauseTiming();
        play.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelFirstSeconds)->Unit(benchmark::kMillisecond);

void BM_SoftwareDraw(benchmark::State& state) {
    LevelInPlay play(BusiestLevel());
    auto r = Renderer::Offscreen(1080, 1920);
    r->Draw(play.engine.world());  // sprites rasterised on the first picture
    for (auto _ : state) {
        r->Invalidate();  // the same state again: drawn in full all the same
        r->Draw(play.engine.world());
    }
}
BENCHMARK(BM_SoftwareDraw)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// What a picture of the level in play costs the game thread in a 1080 x 1920 window with the
/// software renderer, as on a machine without a GPU (the window's own framebuffer, no GL
/// behind it): a game frame, its picture and the present, as the window's loop runs them, in
/// thread CPU time. The median over the first five seconds of play. In a real window when there
/// is a display, else in SDL's dummy video driver, whose present copies nothing; `where` says
/// which, and how many pictures started from the kept board.
double SoftwareFrameMs(int level, std::string* where) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    double ms = -1;
    SDL_Window* window = SDL_CreateWindow("game_bench", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 1080, 1920, 0);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (sdl) {
        LevelInPlay play(level);
        auto r = std::make_unique<Renderer>(sdl);
        r->Draw(play.engine.world());  // sprites rasterised on the first picture
        r->Present();
        constexpr int kFrames = 300;
        std::vector<double> t;
        int fromStart = 0, pictures = 0;
        for (int i = 0; i < kFrames; ++i) {
            const double a = ThreadCpuMs();
            play.engine.Frame();
            if (r->Draw(play.engine.world())) {
                r->Present();
                ++pictures;
                if (r->startCommands() > 0) ++fromStart;
            }
            t.push_back(ThreadCpuMs() - a);
        }
        std::sort(t.begin(), t.end());
        ms = t[kFrames / 2];
        char slowest[64];
        std::snprintf(slowest, sizeof slowest, "; 95th percentile %.2f ms, slowest %.2f ms",
                      t[kFrames * 95 / 100], t.back());
        *where = std::string("software frame: a window on ") + SDL_GetCurrentVideoDriver() + ", " +
                 std::to_string(pictures) + " pictures in " + std::to_string(kFrames) +
                 " frames, " + std::to_string(fromStart) + " of them from the kept board" + slowest;
        r.reset();
        SDL_DestroyRenderer(sdl);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ms;
}

/// The leaderboard window over the menu with its fullest tables: 101 global rows (a table shows
/// no more) and `friends` friends (20 unless asked), listed slowest first. Nobody is signed in
/// to Facebook, so the picture requests end at once and nothing leaves the machine; the rows
/// are built as for a signed-in player.
struct FullLeaderboard {
    Engine engine;
    Leaderboard* board = nullptr;
    int friends;
    explicit FullLeaderboard(int friendCount = 20) : friends(friendCount) {
        World& w = engine.world();
        w.LoadSceneNow("Loading");
        w.LoadSceneNow("Start");
        engine.Frames(5);
        AwsManager* aws = AwsManager::instance.get();
        board = Leaderboard::instance.get();
        aws->fbId = "10001";
        if (auto* anim = board->leaderboardTable->GetComponent<LeaderboardAnim>())
            anim->signedIn = [] { return true; };
    }
    // Opens the window on a level and runs the frame that shows it; then closes it again.
    void OpenAndClose() {
        AwsManager* aws = AwsManager::instance.get();
        for (int i = 0; i < 101; ++i)
            aws->globalData.emplace_back(std::to_string(20000 + i), 1200 + 37 * i);
        for (int i = 0; i < friends; ++i)
            aws->friendsData.emplace_back(std::to_string(30000 + i), 500000 - 91 * i);
        board->ResetCamera();
        board->ShowLeaderboard(7);
        engine.Frame();
        board->HideLeaderboard();
        engine.Frame();
    }
};

void BM_LeaderboardOpen(benchmark::State& state) {
    FullLeaderboard lb;
    for (auto _ : state)
        lb.OpenAndClose();
}
BENCHMARK(BM_LeaderboardOpen)->Unit(benchmark::kMillisecond);

/// Logging as in the game while it lives: standard error (sent to a file, not the terminal)
/// and zorvane.log in a fresh folder.
class LoggingOn {
  public:
    LoggingOn() {
        dir_ =
            std::filesystem::temp_directory_path() / ("zv-bench-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::fflush(stderr);
        savedStderr_ = ::dup(STDERR_FILENO);
        const int err = ::open((dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::close(err);
        Log::OpenFile((dir_ / "zorvane.log").string());
        Log::SetQuiet(false);
    }
    ~LoggingOn() {
        Log::SetQuiet(true);
        Log::OpenFile("");
        Log::Flush();
        ::dup2(savedStderr_, STDERR_FILENO);
        ::close(savedStderr_);
        std::filesystem::remove_all(dir_);
    }
    LoggingOn(const LoggingOn&) = delete;
    LoggingOn& operator=(const LoggingOn&) = delete;

  private:
    std::filesystem::path dir_;
    int savedStderr_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    int n = BusiestLevel();
    LevelInPlay play(n);
    double frame = MedianMicros(300, [&] { play.engine.Frame(); });
    auto r = Renderer::Offscreen(1080, 1920);
    r->Draw(play.engine.world());
    double draw = MedianMicros(30,
                               [&] {
                                   r->Invalidate();
                                   r->Draw(play.engine.world());
                               }) /
                  1000.0;
    FullLeaderboard lb;
    lb.OpenAndClose();
    double open = MedianMicros(20, [&] { lb.OpenAndClose(); }) / 1000.0;
    // A thousand friends listed slowest first: the game's exchange sort logs every swap, half a
    // million lines.
    double openThousand = 0;
    {
        FullLeaderboard thousand(1000);
        LoggingOn logging;
        openThousand = MedianMicros(5, [&] { thousand.OpenAndClose(); }) / 1000.0;
    }
    double frameVsBox2d = LevelFrameVsBox2dRatio(n);
    std::string softwareWhere;
    double softwareFrame = SoftwareFrameMs(n, &softwareWhere);
    std::printf("busiest level: %d\n", n);
    std::printf("%s\n", softwareWhere.c_str());
    std::printf("level_frame_us=%.1f\n", frame);
    std::printf("level_frame_vs_box2d_ratio=%.3f\n", frameVsBox2d);
    std::printf("software_draw_ms=%.2f\n", draw);
    std::printf("software_frame_ms=%.2f\n", softwareFrame);
    std::printf("leaderboard_open_ms=%.2f\n", open);
    std::printf("leaderboard_1000_friends_ms=%.2f\n", openThousand);
    return 0;
}
