#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/level/build/LevelFile.h"
#include "game/level/hints/Level.h"

namespace zv {

class World;

/// Proves levels winnable by simulation, headless: the level's solution bumpers are placed as
/// a player would place them, Go is pressed at several moments spread over the longest cycle
/// of the level's moving parts, and every start must win within a minute of game time. Without
/// any bumper the level must not be won. The level's whole hint (every step: its bumpers and
/// the dangers it switches off) must win at every start too; and where the hint's first steps
/// only switch dangers off, its bumpers alone, with those dangers on, must not be a sure win:
/// the dangers matter.
class LevelChecker {
  public:
    struct Result {
        int level = 0;
        int starts = 0;
        int wins = 0;
        bool baselineWin = false;
        /// The whole hint applied before Go.
        int hintStarts = 0;
        int hintWins = 0;
        /// Whether the hint's first steps only switch dangers off.
        bool hintStopsDangersFirst = false;
        /// The hint's bumpers alone, the dangers on.
        int dangerStarts = 0;
        int dangerWins = 0;
        /// The hint's bumpers alone lose at some start (meaningful with hintStopsDangersFirst).
        bool dangersMatter() const { return dangerStarts > 0 && dangerWins < dangerStarts; }
        double simSeconds = 0;
        std::string error;  ///< why the level could not be checked at all
        bool passed() const;
    };
    static constexpr float kTimeLimit = 60.f;
    static constexpr int kStarts = 6;

    /// Checks one level in a fresh headless engine. With `replayDir`, the record of the first
    /// start its solution won goes there as level-<n>.json (with no such start, none does).
    static Result Check(int level, const std::string& replayDir = "");
    /// The longest cycle, in seconds, of the level's moving parts (at least one second).
    static float LongestCycle(const LevelData& d);
    /// Checks the levels (all that exist when empty); prints a JSON array with `json`, else a
    /// line per level. Returns the process exit code: 1 when any level fails.
    static int Run(const std::vector<int>& levels, bool json, const std::string& replayDir = "");

    // ---- the pieces a check is made of, for the other measures of a level

    /// Frames until `done` holds or `seconds` of game time pass; returns whether it held.
    /// `sim` adds up the game time played.
    static bool RunUntil(World& w, float seconds, const std::function<bool()>& done, double& sim);
    /// Loads the level afresh and waits until its controls appear.
    static bool OpenLevel(World& w, int level, double& sim);
    /// Places the bumpers as the hints do: a board offset against the board's height now.
    static void PlaceBumpers(World& w, const std::vector<Level::SolutionBumper>& bumpers);
    static std::vector<Level::SolutionBumper> Bumpers(
        const std::vector<LevelData::SolutionBumper>& in);
    /// How many processes run side by side: ZORVANE_JOBS, else every core; at most `tasks`.
    static int Jobs(size_t tasks);
    /// Runs `work(0)` ... `work(count - 1)`, `jobs` at a time, each in a child process of its
    /// own (an engine keeps state per process: the current world, the managers' instances,
    /// the settings). Answers come back in task order; a task whose process died or sent
    /// nothing gets an empty answer and its reason in `errors`.
    static std::vector<std::string> RunInProcesses(size_t count, int jobs,
                                                   const std::function<std::string(size_t)>& work,
                                                   std::vector<std::string>& errors);
};

}  // namespace zv
