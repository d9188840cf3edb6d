#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

/// The `zorvane` executable's command line:
///
///     zorvane [--scene NAME] [--headless] [--frames N]          play (in a window unless headless)
///     zorvane screenshot FILE --scene NAME [--frames N]         render offscreen, write a PNG
///     zorvane check-levels [N ...] [--json]                     prove levels winnable
///     zorvane icon FILE [--size N]                              draw the game's icon, a PNG
///     zorvane replay FILE [--headless] [--check]                play a record back
///
/// with `--config FILE`, `--seed N`, `--size WxH` and `--help` anywhere. Options take their
/// value as the next argument or after `=` (`--scene=Start`).
struct CommandLine {
    enum class Mode { Play, Screenshot, CheckLevels, Icon, Replay, Help };

    /// The frames a screenshot runs without --frames: past a scene's opening fade and a level's
    /// opening look down its board, so the picture shows the scene ready to play.
    static constexpr int kScreenshotFrames = 180;

    Mode mode = Mode::Play;
    std::string scene;        ///< --scene: the first scene after the loading scene; empty: default
    bool headless = false;    ///< --headless: no window, no audio device
    std::string file;         ///< screenshot, icon: the PNG to write; replay: the record
    int frames = 0;           ///< --frames: run this many frames then exit; 0: no limit
    std::vector<int> levels;  ///< check-levels: the levels to check; empty: all
    bool json = false;        ///< check-levels --json: a JSON report
    std::string replay;       ///< screenshot --replay: the record to picture a moment of
    std::string replayDir;    ///< check-levels --write-replays: where the solutions' records go
    bool check = false;       ///< replay --check: compare the outcome with the record's
    bool difficulty = false;  ///< check-levels --difficulty: measure the difficulty curve
    int layouts = 0;          ///< --layouts K: random layouts per level; 0: the default
    std::string plot;         ///< --plot FILE: where the difficulty plot goes; empty: default
    std::string config;       ///< --config: the settings file
    std::optional<uint64_t> seed;  ///< --seed: the random seed
    int width = 540;               ///< --size: the window size in pixels (icon: N x N)
    int height = 960;

    /// Why the command line was refused, for the caller to print with Usage(); empty when it
    /// was read.
    std::string error;
    bool ok() const { return error.empty(); }

    /// Reads the arguments after the program name. Never exits or throws: a bad command line
    /// comes back with `error` set. `--help` ends the reading; what follows it is not checked.
    static CommandLine Parse(const std::vector<std::string>& args);
    /// Reads main()'s arguments (argv[0] is skipped).
    static CommandLine Parse(int argc, const char* const* argv);

    /// The usage text.
    static std::string Usage();
};

}  // namespace zv
