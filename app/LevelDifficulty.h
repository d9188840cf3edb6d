#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// Measures how hard each level is as a player meets it, headless, on the real level scenes:
///
/// - the random-win share: the level's whole bumper allowance at uniform random places on the
///   playable board (a place that overlaps a fixed part or another bumper is drawn again), Go
///   pressed at once;
/// - the solution's margin: the level file's solution with each bumper moved at random by up
///   to 0.3 (and 0.6) units on each axis, Go pressed at a random moment of the level's longest
///   cycle;
/// - stalls: runs in which the ball stays at rest for 3 s anywhere but the cup with none of
///   the player's bumpers touching it (a trap of the level; riding an opened lid counts as
///   rest, waiting on a gear gate only past its whole rhythm). A ball cradled by the player's own
///   bumpers is counted apart, as a cradle. Either ends its run, as a loss;
/// - how much of the cup's bowl (over its whole slide, lids included) and of the re-entry
///   marker the HUD's buttons and bars cover, as the level scene lays them out (an advert
///   banner shrinks the whole view rather than covering part of it).
///
/// Every draw comes from the seed, the level and the run's number, and the runs are cut into
/// fixed tasks of a process each, so the same command gives the same numbers whatever the
/// number of cores.
class LevelDifficulty {
  public:
    struct Options {
        int layouts = 2000;       ///< random layouts per level
        int marginLayouts = 200;  ///< runs per margin; the default is a tenth of `layouts`
        uint64_t seed = 14;
        std::string plot = "build/difficulty.png";
    };

    /// One level's figures.
    struct Row {
        int level = 0;
        int layouts = 0, layoutWins = 0;
        int margin03Runs = 0, margin03Wins = 0;
        int margin06Runs = 0, margin06Wins = 0;
        int stalls = 0;   ///< the level's traps
        int cradles = 0;  ///< at rest on the player's own bumpers
        int timeouts = 0;
        float cupCovered = 0, reentryCovered = 0;
        std::vector<Vec2> stallPlaces;  ///< the first few, as board x and y
        double simSeconds = 0;
        std::string error;

        double randomWinShare() const { return layouts ? double(layoutWins) / layouts : 0; }
        double margin03() const { return margin03Runs ? double(margin03Wins) / margin03Runs : 0; }
        double margin06() const { return margin06Runs ? double(margin06Wins) / margin06Runs : 0; }
        /// Adds another task's figures of the same level.
        void Add(const Row& other);
    };

    /// One gate of the curve and whether it holds.
    struct Gate {
        std::string id;  ///< a short name for scripts: "stall", "margin03", "blocks", ...
        std::string name;
        bool passed = true;
        std::string detail;                 ///< the levels or blocks that fail it, with figures
        std::vector<std::string> failures;  ///< the same, bare: "16", "21-30"
    };

    static constexpr float kMargin1 = 0.3f, kMargin2 = 0.6f;
    static constexpr float kRestSeconds = 3;
    /// A ball held by a gear gate waits for it: a stall only after a whole rhythm of the gate
    /// (a pause of 4 s and 54 frames' movement, twice).
    static constexpr float kGearWaitSeconds = 10;
    static constexpr int kRunsPerTask = 50;
    /// A level that wins fewer random layouts than this gets three times more of them.
    static constexpr int kFewWins = 10;

    /// The gates over the measured rows; the curve's gates (blocks, finale, rest levels) only
    /// when `rows` holds all fifty levels.
    static std::vector<Gate> Gates(const std::vector<Row>& rows);
    /// Draws the curve, the margins and the gates to a PNG; false when it cannot be written.
    static bool Plot(const std::vector<Row>& rows, const std::vector<Gate>& gates,
                     const std::string& file);
    /// Measures the levels (all that exist when empty) on every core, prints a table (or JSON
    /// with `json`) and the gates, draws the plot. Returns 1 when any gate fails.
    static int Run(const std::vector<int>& levels, bool json, const Options& options);

    enum class Kind { Random, Margin1, Margin2 };
    /// One task: runs `first` .. `first + count - 1` of one kind on one level, in a fresh
    /// headless engine; the first random task also measures the HUD's cover.
    static Row RunTask(int level, Kind kind, int first, int count, uint64_t seed);
};

}  // namespace zv
