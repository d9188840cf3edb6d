#include "app/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/level/build/LevelFile.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/hints/HintTable.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Win.h"

namespace zv {

namespace {

enum class Outcome { Won, Lost, TimedOut };

/// Frames until `done` holds or `seconds` of game time pass; returns whether it held.
template <class F>
bool RunUntil(World& w, float seconds, F done, double& sim) {
    int frames = static_cast<int>(std::ceil(seconds * 60));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        w.Frame();
        sim += w.deltaTime();
    }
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
    Win* win = FindWin(w);
    if (win && win->fireworcksActive) return Outcome::Won;
    return ended ? Outcome::Lost : Outcome::TimedOut;
}

void PlaceBumpers(World& w, const std::vector<Level::SolutionBumper>& bumpers) {
    Gameplay* g = FindGameplay(w);
    GameObject* board = w.FindWithTag("scrollContainer");
    float boardY = board ? board->transform().position().y : -10.f;
    for (const Level::SolutionBumper& b : bumpers)
        g->SpawnBumper({b.x, b.boardRelative ? boardY + b.y : b.y, 0});
}

std::vector<Level::SolutionBumper> Bumpers(const std::vector<LevelData::SolutionBumper>& in) {
    std::vector<Level::SolutionBumper> out;
    for (const LevelData::SolutionBumper& b : in)
        out.push_back({b.x, b.y, b.boardRelative});
    return out;
}

/// Gives every step of the level's hint, as a player buying hints until none is left would.
void ApplyWholeHint(World& w, const HintTable::Entry& entry) {
    Level* level = w.FindObjectOfType<Level>();
    if (!level) return;
    for (size_t i = 0; i < entry.steps.size(); ++i)
        level->Reward();
}

/// Plays one attempt per start, Go pressed at moments spread over `cycle`; `prepare` sets the
/// board up after the wait. Returns the wins; false when the level did not open.
template <class F>
bool PlayStarts(World& w, int level, float cycle, F prepare, int& starts, int& wins, double& sim) {
    for (int k = 0; k < LevelChecker::kStarts; ++k) {
        if (!OpenLevel(w, level, sim)) return false;
        ++starts;
        RunUntil(
            w, cycle * k / LevelChecker::kStarts, [] { return false; }, sim);
        prepare();
        FindGameplay(w)->CalculateScroll();
        if (Play(w, sim) == Outcome::Won) ++wins;
    }
    return true;
}

}  // namespace

bool LevelChecker::Result::passed() const {
    const bool hintWon = hintWins == hintStarts;
    const bool hintMatters = !hintStopsDangersFirst || dangersMatter();
    return error.empty() && starts > 0 && wins == starts && !baselineWin && hintWon && hintMatters;
}

float LevelChecker::LongestCycle(const LevelData& d) {
    float cycle = 1;
    auto slide = [&](const std::optional<LevelData::Slide>& s) {
        if (s) cycle = std::max(cycle, 2 * (s->right - s->left) / s->speed);
    };
    slide(d.cup.slide);
    if (d.cup.lids) cycle = std::max(cycle, d.cup.lidOpen + d.cup.lidClose + 2 * 125 / 60.f);
    for (const LevelData::SawGroup& g : d.sawGroups) {
        slide(g.slide);
        if (g.rotating && g.rotationZ != 0) cycle = std::max(cycle, 6.f / std::fabs(g.rotationZ));
    }
    // A gear gate opens and shuts: each movement is a pause, then its arms' 108 degrees at
    // `step` a frame. A barrier is dead for its delay, then live for its discharge.
    for (const LevelData::Gear& g : d.gears)
        if (g.step > 0) cycle = std::max(cycle, 2 * (g.pause + 108.f / g.step / 60.f));
    for (const LevelData::Barrier& b : d.barriers)
        cycle = std::max(cycle, b.delay + ElectricTimer::kLiveSeconds);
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
    // The game's own lines while it plays the level (the managers starting, adverts loading)
    // would bury the report; they still reach the log file.
    struct QuietPlay {
        bool was = Log::Quiet();
        QuietPlay() { Log::SetQuiet(true); }
        ~QuietPlay() { Log::SetQuiet(was); }
    } quiet;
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
        return r;
    }

    float cycle = LongestCycle(*data);
    const std::vector<Level::SolutionBumper> solution = Bumpers(data->solution);
    if (!PlayStarts(
            w, level, cycle, [&] { PlaceBumpers(w, solution); }, r.starts, r.wins, r.simSeconds)) {
        r.error = "the level did not open";
        return r;
    }

    if (const HintTable::Entry* hint = HintTable::For(level)) {
        if (!PlayStarts(
                w, level, cycle, [&] { ApplyWholeHint(w, *hint); }, r.hintStarts, r.hintWins,
                r.simSeconds)) {
            r.error = "the level did not open";
            return r;
        }
        r.hintStopsDangersFirst = hint->leadingDangerSteps() > 0 && hint->solutionLength() > 0;
        if (r.hintStopsDangersFirst) {
            const std::vector<Level::SolutionBumper> hintBumpers =
                hint->solution.empty() ? Bumpers(data->hintSolution()) : hint->solution;
            if (!PlayStarts(
                    w, level, cycle, [&] { PlaceBumpers(w, hintBumpers); }, r.dangerStarts,
                    r.dangerWins, r.simSeconds)) {
                r.error = "the level did not open";
                return r;
            }
        }
    }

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
        if (r.hintStarts > 0) {
            j["hint_starts"] = r.hintStarts;
            j["hint_wins"] = r.hintWins;
        }
        if (r.hintStopsDangersFirst) {
            j["dangers_matter"] = r.dangersMatter();
            j["danger_wins"] = r.dangerWins;
        }
        if (!r.error.empty()) j["error"] = r.error;
        out.push_back(j);
        if (!json) {
            std::string hint;
            if (r.hintStarts > 0)
                hint =
                    ", hint " + std::to_string(r.hintWins) + " of " + std::to_string(r.hintStarts);
            if (r.hintStopsDangersFirst)
                hint += r.dangersMatter() ? ", dangers matter"
                                          : ", the hint's bumpers win with the dangers on";
            std::printf("level %d: %s (%d of %d starts won%s%s, %.1f s simulated)%s%s\n", n,
                        r.passed() ? "ok" : "FAILED", r.wins, r.starts,
                        r.baselineWin ? ", won without bumpers" : "", hint.c_str(), r.simSeconds,
                        r.error.empty() ? "" : ": ", r.error.c_str());
            std::fflush(stdout);
        }
    }
    if (json) std::printf("%s\n", out.dump().c_str());
    return allPassed ? 0 : 1;
}

}  // namespace zv
