// A level designer's tool: plays one attempt of a level headless with the bumpers given on the
// command line and prints where the ball goes, and optionally screenshots along the way.
//
//   level_trace N [--bumper X,Y[,world]]... [--solution] [--delay S] [--after S]
//               [--shots DIR --every S]
//
// Y is a board offset (world y = board y + Y when placed) unless ",world" follows it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/level/build/LevelFile.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Win.h"

using namespace zv;

// Parses the options into a bumper list and timings, loads the level in a headless engine, places
// the bumpers, then steps frames until a result or the 60-second limit. The exit code is 0 for a
// win, 1 for a loss, no result or a level that does not load, and 2 when the level number is
// missing.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: level_trace N [--bumper X,Y[,world]]... [--solution] "
                     "[--delay S] [--shots DIR --every S]\n");
        return 2;
    }
    int level = std::atoi(argv[1]);
    std::vector<LevelData::SolutionBumper> bumpers;
    float delay = 0, every = 0, after = 0;
    std::string shots;
    bool solution = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last matches no branch and is ignored, like an
        // unknown one.
        if (a == "--bumper" && i + 1 < argc) {
            LevelData::SolutionBumper b;
            std::string v = argv[++i];
            // strtof stops at the comma, so "3.31,12.7,world" gives x 3.31, then y 12.7 from after
            // the first comma. Without a comma y is 0.
            b.x = std::strtof(v.c_str(), nullptr);
            size_t c = v.find(',');
            b.y = c == std::string::npos ? 0 : std::strtof(v.c_str() + c + 1, nullptr);
            b.boardRelative = v.find("world") == std::string::npos;
            bumpers.push_back(b);
        } else if (a == "--solution") {
            solution = true;
        } else if (a == "--delay" && i + 1 < argc) {
            delay = std::strtof(argv[++i], nullptr);
        } else if (a == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (a == "--after" && i + 1 < argc) {
            after = std::strtof(argv[++i], nullptr);
        } else if (a == "--every" && i + 1 < argc) {
            every = std::strtof(argv[++i], nullptr);
        }
    }
    // A loaded solution replaces the bumpers given by --bumper; if the file does not load, those
    // stay.
    if (solution)
        if (auto d = LevelFile::Load(LevelFile::PathFor(level))) bumpers = d->solution;

    EngineOptions o;
    o.headless = true;
    o.seed = 2026;
    Engine engine(o);
    World& w = engine.world();
    w.LoadSceneNow("Loading");
    if (!w.LoadSceneNow("Level" + std::to_string(level))) return 1;
    auto* g = w.FindObjectOfType<Gameplay>();
    // Waits at most 3600 frames for the level's start to finish, so a stuck start cannot hang the
    // tool.
    for (int i = 0; i < 3600 && g && g->starting; ++i)
        w.Frame();
    w.Frames(static_cast<int>(delay * 60));
    GameObject* board = w.FindWithTag("scrollContainer");
    for (auto& b : bumpers) {
        float y = b.boardRelative ? board->transform().position().y + b.y : b.y;
        g->SpawnBumper({b.x, y, 0});
        std::printf("bumper at (%.3f, %.3f)\n", b.x, y);
    }
    g->CalculateScroll();
    int shot = 0;
    // -1 means undecided, 0 won and 1 lost.
    int result = -1, endFrame = 3600;
    for (int f = 0; f < endFrame; ++f) {
        w.Frame();
        auto* win = w.FindObjectOfType<Win>();
        GameObject* ball = w.FindWithTag("ball");
        if (f % 15 == 0 && ball) {
            Vec3 p = ball->transform().position();
            std::printf("t=%5.2f ball (%6.2f, %6.2f) board %.2f\n", f / 60.0, p.x, p.y,
                        board->transform().position().y);
        }
        // With --every 0.5 a shot is taken each 30 frames; the minimum of 1 keeps the divisor from
        // being zero for intervals under one frame.
        if (!shots.empty() && every > 0 && f % std::max(1, int(every * 60)) == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "/shot%03d.png", shot++);
            engine.Screenshot(shots + name, 540, 960);
        }
        // Only the first outcome counts, and a loss takes precedence if both show in the same
        // frame.
        if (result < 0 && ((win && win->fireworcksActive) || g->lose)) {
            result = g->lose ? 1 : 0;
            std::printf("%s at %.2f s\n", result ? "LOST" : "WON", f / 60.0);
            // --after keeps playing (and taking shots) to see the panels.
            endFrame = f + 1 + static_cast<int>(after * 60);
        }
    }
    if (result < 0) std::printf("NO RESULT after 60 s\n");
    return result == 0 ? 0 : 1;
}
