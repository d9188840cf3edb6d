/*
 * Plays levels to their end in a headless engine and judges from the outcomes whether each one can
 * be won. Run picks the levels and hands them to CheckAll, which calls Check for each, directly or
 * in child processes whose results travel back as JSON text. Check opens the level afresh for
 * every attempt, sets the board up, starts the ball and lets Play advance frames until the win
 * flag, the lose flag or the time limit. The starts of one series differ in how long the scene
 * runs before Go. Their counts gather in a Result, which passed() turns into a verdict.
 */
#include "app/LevelChecker.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/level/build/LevelFile.h"
#include "game/level/hazards/ElectricTimer.h"
#include "game/level/hints/HintTable.h"
#include "game/level/hints/Level.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Win.h"
#include "game/level/replay/ReplayRecorder.h"

namespace zv {

namespace {

// Check compares with Won alone, so running out of time weighs the same as losing.
enum class Outcome { Won, Lost, TimedOut };

// Searches at each call instead of keeping a pointer, because every OpenLevel loads the scene
// again.
Gameplay* FindGameplay(World& w) {
    return w.FindObjectOfType<Gameplay>();
}
Win* FindWin(World& w) {
    return w.FindObjectOfType<Win>();
}

// Expects Go to be pressed already, or the tutorial to press it. The win flag is read before the
// loss is concluded, so a frame that raises both flags counts as won.
Outcome Play(World& w, double& sim) {
    bool ended = LevelChecker::RunUntil(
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

/// Gives every step of the level's hint, as a player buying hints until none is left would.
void ApplyWholeHint(World& w, const HintTable::Entry& entry) {
    // A scene without a Level object gets no hint steps; the attempt is still played and counted.
    Level* level = w.FindObjectOfType<Level>();
    if (!level) return;
    for (size_t i = 0; i < entry.steps.size(); ++i)
        level->Reward();
}

/// Plays one attempt per start, Go pressed at moments spread over `cycle`; `prepare` sets the
/// board up after the wait. Returns the wins; false when the level did not open. `won` hears
/// each start that wins, its scene still open.
template <class F>
bool PlayStarts(World& w, int level, float cycle, F prepare, int& starts, int& wins, double& sim,
                const std::function<void()>& won = nullptr) {
    // The full cycle itself is left out, since a part of that period would stand as it did at
    // start 0. With a cycle of 6 s and six starts, Go comes after 0, 1, 2, 3, 4 and 5 s.
    for (int k = 0; k < LevelChecker::kStarts; ++k) {
        if (!LevelChecker::OpenLevel(w, level, sim)) return false;
        // Counted only once the level is open, so an attempt that never began is not in the
        // figures.
        ++starts;
        LevelChecker::RunUntil(
            w, cycle * k / LevelChecker::kStarts, [] { return false; }, sim);
        // Has to come after the wait: PlaceBumpers reads the board's height at the moment it is
        // called.
        prepare();
        // This is Go. OpenLevel returned true only after it had found a Gameplay, which the call
        // relies on.
        FindGameplay(w)->CalculateScroll();
        if (Play(w, sim) == Outcome::Won) {
            ++wins;
            if (won) won();
        }
    }
    return true;
}

/// Writes the record of the attempt the open level scene has just won to `dir`, once.
void KeepRecord(World& w, int level, const std::string& dir, bool& kept) {
    // `kept` takes the result of Save, so a save that reports false is tried again at the next
    // win.
    if (dir.empty() || kept) return;
    ReplayRecorder* recorder = w.FindObjectOfType<ReplayRecorder>();
    if (!recorder || !recorder->last()) return;
    kept = recorder->last()->Save(dir + "/level-" + std::to_string(level) + ".json");
}

}  // namespace

// The limit is a number of frames at 60 a second, rounded up: 0.51 s is 30.6 and becomes 31. The
// condition is tested before each frame and once after the last, so one that already holds costs
// no frame, and zero seconds is a plain test.
bool LevelChecker::RunUntil(World& w, float seconds, const std::function<bool()>& done,
                            double& sim) {
    const int frames = static_cast<int>(std::ceil(seconds * 60));
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        w.Frame();
        sim += w.deltaTime();
    }
    return done();
}

// Level 7 is the scene "Level7". The first frame runs before the polling and is not added to
// `sim`. Controls that do not appear within 30 s of game time give false, the same as a scene that
// does not load.
bool LevelChecker::OpenLevel(World& w, int level, double& sim) {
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

void LevelChecker::PlaceBumpers(World& w, const std::vector<Level::SolutionBumper>& bumpers) {
    Gameplay* g = FindGameplay(w);
    GameObject* board = w.FindWithTag("scrollContainer");
    // -10 stands in for the height when no object has the tag. With the board at -10, a
    // board-relative y of 4 lands at world height -6; other bumpers keep their y as it is.
    float boardY = board ? board->transform().position().y : -10.f;
    for (const Level::SolutionBumper& b : bumpers)
        g->SpawnBumper({b.x, b.boardRelative ? boardY + b.y : b.y, 0});
}

std::vector<Level::SolutionBumper> LevelChecker::Bumpers(
    const std::vector<LevelData::SolutionBumper>& in) {
    std::vector<Level::SolutionBumper> out;
    for (const LevelData::SolutionBumper& b : in)
        out.push_back({b.x, b.y, b.boardRelative});
    return out;
}

// A level without a hint has 0 hint wins of 0 starts, which compares equal and passes. The main
// series needs `starts > 0` for the same reason: 0 of 0 would otherwise look like a full score.
bool LevelChecker::Result::passed() const {
    const bool hintWon = hintWins == hintStarts;
    const bool hintMatters = !hintStopsDangersFirst || dangersMatter();
    return error.empty() && starts > 0 && wins == starts && !baselineWin && hintWon && hintMatters;
}

// Takes the longest single period, not a common multiple of them all, and keeps it between 1 and
// 20 seconds.
float LevelChecker::LongestCycle(const LevelData& d) {
    float cycle = 1;
    // There and back: a slide from -2 to 2 at speed 1 takes 2 * 4 / 1 = 8 s.
    auto slide = [&](const std::optional<LevelData::Slide>& s) {
        if (s) cycle = std::max(cycle, 2 * (s->right - s->left) / s->speed);
    };
    slide(d.cup.slide);
    // Twice 125 frames at 60 a second add about 4.17 s to the two lid times; with 2 s for each of
    // those the cycle is 8.17 s.
    if (d.cup.lids) cycle = std::max(cycle, d.cup.lidOpen + d.cup.lidClose + 2 * 125 / 60.f);
    for (const LevelData::SawGroup& g : d.sawGroups) {
        slide(g.slide);
        // A turn of 360 degrees at z degrees a frame and 60 frames a second takes 6 / z seconds,
        // so z = 3 gives 2 s. The sign is only the direction, and zero is skipped before the
        // division.
        if (g.rotating && g.rotationZ != 0) cycle = std::max(cycle, 6.f / std::fabs(g.rotationZ));
    }
    // A gear gate opens and shuts: each movement is a pause, then its arms' 108 degrees at
    // `step` a frame. A barrier is dead for its delay, then live for its discharge.
    for (const LevelData::Gear& g : d.gears)
        if (g.step > 0) cycle = std::max(cycle, 2 * (g.pause + 108.f / g.step / 60.f));
    for (const LevelData::Barrier& b : d.barriers)
        cycle = std::max(cycle, b.delay + ElectricTimer::kLiveSeconds);
    // The cap bounds the wait as well: the last of six starts waits at most 20 * 5 / 6, about 16.7
    // s.
    return std::min(cycle, 20.f);
}

LevelChecker::Result LevelChecker::Check(int level, const std::string& replayDir) {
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
        // `was` is read before the constructor's body turns quiet on. The object is declared ahead
        // of the engine and so destroyed after it, which keeps the engine's shutdown quiet too and
        // restores the setting at every return.
        bool was = Log::Quiet();
        QuietPlay() { Log::SetQuiet(true); }
        ~QuietPlay() { Log::SetQuiet(was); }
    } quiet;
    EngineOptions options;
    options.headless = true;
    // Fixed, so that repeated checks of a level begin with the same seed.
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
        if (Play(w, r.simSeconds) == Outcome::Won) {
            r.wins = 1;
            bool kept = false;
            KeepRecord(w, level, replayDir, kept);
        }
        return r;
    }

    float cycle = LongestCycle(*data);
    const std::vector<Level::SolutionBumper> solution = Bumpers(data->solution);
    // Shared by all starts of the series, so one record is kept. The hint series below pass no
    // callback and write none.
    bool kept = false;
    if (!PlayStarts(
            w, level, cycle, [&] { PlaceBumpers(w, solution); }, r.starts, r.wins, r.simSeconds,
            [&] { KeepRecord(w, level, replayDir, kept); })) {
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
            // An entry without bumpers of its own falls back on those of the level file.
            const std::vector<Level::SolutionBumper> hintBumpers =
                hint->solution.empty() ? Bumpers(data->hintSolution()) : hint->solution;
            // Reward is not called here, so the dangers stay on. One lost start of the six is
            // enough for dangersMatter().
            if (!PlayStarts(
                    w, level, cycle, [&] { PlaceBumpers(w, hintBumpers); }, r.dangerStarts,
                    r.dangerWins, r.simSeconds)) {
                r.error = "the level did not open";
                return r;
            }
        }
    }

    // A level whose solution has no bumpers is meant to be won without them, so the counter-test
    // is left out. Otherwise one attempt runs with Go pressed as soon as the level is open.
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

namespace {

nlohmann::json ToJson(const LevelChecker::Result& r) {
    return {{"level", r.level},
            {"starts", r.starts},
            {"wins", r.wins},
            {"baseline_win", r.baselineWin},
            {"hint_starts", r.hintStarts},
            {"hint_wins", r.hintWins},
            {"hint_stops_dangers_first", r.hintStopsDangersFirst},
            {"danger_starts", r.dangerStarts},
            {"danger_wins", r.dangerWins},
            {"sim_seconds", r.simSeconds},
            {"error", r.error}};
}

// at() throws on a missing key, and CheckAll only tests that it has an object, so the keys here
// and in ToJson have to change together.
LevelChecker::Result FromJson(const nlohmann::json& j) {
    LevelChecker::Result r;
    r.level = j.at("level").get<int>();
    r.starts = j.at("starts").get<int>();
    r.wins = j.at("wins").get<int>();
    r.baselineWin = j.at("baseline_win").get<bool>();
    r.hintStarts = j.at("hint_starts").get<int>();
    r.hintWins = j.at("hint_wins").get<int>();
    r.hintStopsDangersFirst = j.at("hint_stops_dangers_first").get<bool>();
    r.dangerStarts = j.at("danger_starts").get<int>();
    r.dangerWins = j.at("danger_wins").get<int>();
    r.simSeconds = j.at("sim_seconds").get<double>();
    r.error = j.at("error").get<std::string>();
    return r;
}

/// One task in a child process, its answer on the way back through a pipe.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    // The place of the task in the answers; workers end in any order and `running` shifts as they
    // do.
    size_t index = 0;
    std::string answer;
};

}  // namespace

int LevelChecker::Jobs(size_t tasks) {
    // The count may be 0 when the platform cannot tell, and atoi gives 0 for text that is no
    // number; the clamp turns both into 1. Eight cores and three tasks give 3.
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    if (const char* env = std::getenv("ZORVANE_JOBS")) jobs = std::atoi(env);
    return std::clamp(jobs, 1, std::max(1, static_cast<int>(tasks)));
}

std::vector<std::string> LevelChecker::RunInProcesses(
    size_t count, int jobs, const std::function<std::string(size_t)>& work,
    std::vector<std::string>& errors) {
    std::vector<std::string> answers(count);
    errors.assign(count, "");
    std::vector<Worker> running;
    size_t next = 0;
    while (next < count || !running.empty()) {
        // Every path through this loop advances `next`, failures included, so each task is tried
        // once.
        while (next < count && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                errors[next++] = "no pipe for its process";
                continue;
            }
            // Text still buffered at the fork would be copied into the child and written a second
            // time by its own flush.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const std::string answer = work(next);
                const char* p = answer.data();
                size_t left = answer.size();
                // write may take only part of the data, so the rest is offered again.
                while (left > 0) {
                    const ssize_t n = write(fds[1], p, left);
                    if (n <= 0) break;
                    p += n;
                    left -= static_cast<size_t>(n);
                }
                close(fds[1]);
                Log::Flush();  // _exit skips the log's own flush at exit
                std::fflush(nullptr);
                _exit(0);
            }
            // The parent's copy of the write end has to go, or the pipe would never report its
            // end. Closing it before the next fork also keeps later children from inheriting it.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                errors[next++] = "its process could not start";
                continue;
            }
            running.push_back({pid, fds[0], next++, {}});
        }
        // Reads whatever a worker has sent; a worker whose pipe closed is done.
        std::vector<pollfd> polls;
        // Built in the order of `running`, so that polls[k] belongs to running[k].
        for (const Worker& wk : running)
            polls.push_back({wk.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        // Backwards, because erasing entry k moves only the entries after it, which have been
        // handled; the lower ones still match their polls.
        for (size_t k = running.size(); k-- > 0;) {
            if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& wk = running[k];
            char buf[4096];
            // Takes at most 4096 bytes a pass. A longer answer is gathered over several, until
            // read returns 0.
            const ssize_t n = read(wk.fd, buf, sizeof buf);
            if (n > 0) {
                wk.answer.append(buf, static_cast<size_t>(n));
                continue;
            }
            close(wk.fd);
            int status = 0;
            // Collects the exit status, which also removes the ended child from the process table.
            waitpid(wk.pid, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !wk.answer.empty())
                answers[wk.index] = std::move(wk.answer);
            else
                errors[wk.index] = WIFSIGNALED(status) ? "its process died of signal " +
                                                             std::to_string(WTERMSIG(status))
                                                       : "its process gave no result";
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    return answers;
}

namespace {

/// Checks every level of `todo`, `jobs` at a time, each in a process of its own. The results
/// come back in the order of `todo`, the same as one process gives.
std::vector<LevelChecker::Result> CheckAll(const std::vector<int>& todo, int jobs,
                                           const std::string& replayDir) {
    std::vector<LevelChecker::Result> results(todo.size());
    // A single job runs here, without fork or JSON.
    if (jobs <= 1) {
        for (size_t i = 0; i < todo.size(); ++i)
            results[i] = LevelChecker::Check(todo[i], replayDir);
        return results;
    }
    std::vector<std::string> errors;
    const std::vector<std::string> answers = LevelChecker::RunInProcesses(
        todo.size(), jobs,
        [&](size_t i) { return ToJson(LevelChecker::Check(todo[i], replayDir)).dump(); }, errors);
    for (size_t i = 0; i < todo.size(); ++i) {
        // With exceptions off, text that does not parse, an empty answer included, gives a value
        // that is not an object.
        const nlohmann::json j = nlohmann::json::parse(answers[i], nullptr, false);
        if (errors[i].empty() && j.is_object()) {
            results[i] = FromJson(j);
        } else {
            results[i].level = todo[i];
            results[i].error = errors[i].empty() ? "its process gave no result" : errors[i];
        }
    }
    return results;
}

}  // namespace

int LevelChecker::Run(const std::vector<int>& levels, bool json, const std::string& replayDir) {
    std::vector<int> todo = levels.empty() ? LevelFile::Available() : levels;
    nlohmann::json out = nlohmann::json::array();
    // Nothing to check counts as a failure, so an empty list returns 1.
    bool allPassed = !todo.empty();
    if (todo.empty()) Log::Print("check-levels: no level files found in " + LevelFile::Folder());

    // ZORVANE_JOBS sets how many levels run side by side; every core by default.
    const int jobs = Jobs(todo.size());
    const auto started = std::chrono::steady_clock::now();
    if (!replayDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(replayDir, ec);
    }
    const std::vector<Result> results = CheckAll(todo, jobs, replayDir);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    for (const Result& r : results) {
        const int n = r.level;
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
        }
    }
    if (json) std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    // On standard error, so that --json stays one JSON document on standard output.
    std::fprintf(stderr, "check-levels: %zu level%s in %.2f s, %d at a time\n", todo.size(),
                 todo.size() == 1 ? "" : "s", took, jobs);
    return allPassed ? 0 : 1;
}

}  // namespace zv
