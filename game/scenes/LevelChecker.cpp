/*
 * Plays levels without a window and reports whether their stored solutions win. Run calls Check
 * for each level, and Check makes a new engine, opens the level, places the solution's bumpers and
 * simulates until a win, a loss or the time limit. Every start first waits a different share of
 * the level's longest motion cycle, so the solution meets the moving parts in different phases. A
 * last play without bumpers finds levels that win by themselves.
 */
#include "game/scenes/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Gameplay.h"
#include "game/core/Win.h"
#include "game/scenes/LevelFile.h"

namespace zv {

namespace {

enum class Outcome { Won, Lost, TimedOut };

/// Frames until `done` holds or `seconds` of game time pass; returns whether it held.
template <class F>
bool RunUntil(World& w, float seconds, F done, double& sim) {
    // Counts 60 frames to the second and rounds up, so 0.51 seconds become 31 frames.
    int frames = static_cast<int>(std::ceil(seconds * 60));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        w.Frame();
        sim += w.deltaTime();
    }
    // The last frame may have met the condition, so it is asked once more after the loop.
    return done();
}

Gameplay* FindGameplay(World& w) {
    return w.FindObjectOfType<Gameplay>();
}
Win* FindWin(World& w) {
    return w.FindObjectOfType<Win>();
}

/// Loads the level afresh and waits until its controls appear.
bool OpenLevel(World& w, int level, double& sim) {
    if (!w.LoadSceneNow("Level" + std::to_string(level))) return false;
    // This frame is run outside RunUntil and is therefore not added to `sim`.
    w.Frame();
    return RunUntil(
        w, 30,
        [&] {
            Gameplay* g = FindGameplay(w);
            return g && !g->starting;
        },
        sim);
}

Outcome Play(World& w, double& sim) {
    bool ended = RunUntil(
        w, LevelChecker::kTimeLimit,
        [&] {
            Win* win = FindWin(w);
            Gameplay* g = FindGameplay(w);
            return (win && win->fireworcksActive) || (g && g->lose);
        },
        sim);
    // The win is tested before the loss, so a play that ends with both flags set counts as won.
    Win* win = FindWin(w);
    if (win && win->fireworcksActive) return Outcome::Won;
    return ended ? Outcome::Lost : Outcome::TimedOut;
}

// Needs the Gameplay that a successful OpenLevel has waited for, as the pointer is used without a
// test.
void PlaceSolution(World& w, const LevelData& d) {
    Gameplay* g = FindGameplay(w);
    GameObject* board = w.FindWithTag("scrollContainer");
    float boardY = board ? board->transform().position().y : -10.f;
    // A board-relative y is an offset from the board: with the board at -10, a y of 3 puts the
    // bumper at -7.
    for (const LevelData::SolutionBumper& b : d.solution)
        g->SpawnBumper({b.x, b.boardRelative ? boardY + b.y : b.y, 0});
}

}  // namespace

bool LevelChecker::Result::passed() const {
    // Winning every start is not enough: a level that is also won without bumpers does not pass,
    // nor does one that was never started.
    return error.empty() && starts > 0 && wins == starts && !baselineWin;
}

// Takes the longest period among the moving parts, held between 1 and 20 seconds. A slide from -2
// to 2 at speed 2 needs 2 * 4 / 2 = 4 seconds there and back.
float LevelChecker::LongestCycle(const LevelData& d) {
    float cycle = 1;
    auto slide = [&](const std::optional<LevelData::Slide>& s) {
        if (s) cycle = std::max(cycle, 2 * (s->right - s->left) / s->speed);
    };
    slide(d.cup.slide);
    if (d.cup.lids) cycle = std::max(cycle, d.cup.lidOpen + d.cup.lidClose + 2 * 125 / 60.f);
    for (const LevelData::SawGroup& g : d.sawGroups) {
        slide(g.slide);
        // A rotationZ of 2 or -2 gives 3 seconds; zero is left out because it would divide by
        // zero.
        if (g.rotating && g.rotationZ != 0) cycle = std::max(cycle, 6.f / std::fabs(g.rotationZ));
    }
    return std::min(cycle, 20.f);
}

LevelChecker::Result LevelChecker::Check(int level) {
    Result r;
    r.level = level;
    auto data = LevelFile::Load(LevelFile::PathFor(level));
    if (!data) {
        r.error = "the level file was refused";
        return r;
    }
    EngineOptions options;
    options.headless = true;
    options.seed = 2026;
    Engine engine(options);
    World& w = engine.world();
    if (!w.LoadSceneNow("Loading")) {
        r.error = "no loading scene";
        return r;
    }

    if (level == 1) {
        // The first level plays itself: its tutorial places the bumper and presses Go.
        r.starts = 1;
        if (!OpenLevel(w, level, r.simSeconds)) {
            r.error = "the level did not open";
            return r;
        }
        if (Play(w, r.simSeconds) == Outcome::Won) r.wins = 1;
        // Returns before the run without bumpers, so `baselineWin` stays false for this level.
        return r;
    }

    float cycle = LongestCycle(*data);
    for (int k = 0; k < kStarts; ++k) {
        if (!OpenLevel(w, level, r.simSeconds)) {
            r.error = "the level did not open";
            return r;
        }
        ++r.starts;
        // The condition is never true, so this just lets time pass. Start 0 waits nothing; if
        // kStarts were 8 and the cycle 4 seconds, start 2 would wait 1 second.
        RunUntil(
            w, cycle * k / kStarts, [] { return false; }, r.simSeconds);
        PlaceSolution(w, *data);
        FindGameplay(w)->CalculateScroll();
        if (Play(w, r.simSeconds) == Outcome::Won) ++r.wins;
    }

    // With an empty solution the starts above already ran without bumpers, so another such run
    // would tell nothing new.
    if (!data->solution.empty()) {
        if (!OpenLevel(w, level, r.simSeconds)) {
            r.error = "the level did not open";
            return r;
        }
        FindGameplay(w)->CalculateScroll();
        r.baselineWin = Play(w, r.simSeconds) == Outcome::Won;
    }
    return r;
}

int LevelChecker::Run(const std::vector<int>& levels, bool json) {
    std::vector<int> todo = levels.empty() ? LevelFile::Available() : levels;
    nlohmann::json out = nlohmann::json::array();
    // An empty list counts as a failure, so exit code 0 means that at least one level was checked.
    bool allPassed = !todo.empty();
    if (todo.empty()) Log::Print("check-levels: no level files found in " + LevelFile::Folder());
    for (int n : todo) {
        Result r = Check(n);
        allPassed = allPassed && r.passed();
        nlohmann::json j = {{"level", r.level},
                            {"starts", r.starts},
                            {"wins", r.wins},
                            {"baseline_win", r.baselineWin},
                            {"sim_seconds", std::round(r.simSeconds * 100) / 100}};
        if (!r.error.empty()) j["error"] = r.error;
        out.push_back(j);
        if (!json) {
            std::printf("level %d: %s (%d of %d starts won%s, %.1f s simulated)%s%s\n", n,
                        r.passed() ? "ok" : "FAILED", r.wins, r.starts,
                        r.baselineWin ? ", won without bumpers" : "", r.simSeconds,
                        r.error.empty() ? "" : ": ", r.error.c_str());
            // Shows each result at once, even when the output goes to a pipe and later levels are
            // still running.
            std::fflush(stdout);
        }
    }
    if (json) std::printf("%s\n", out.dump().c_str());
    return allPassed ? 0 : 1;
}

}  // namespace zv
