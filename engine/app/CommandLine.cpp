/*
 * Turns the words after the program name into one CommandLine record and supplies the usage text.
 * A single pass from left to right sorts each argument into a command word, an operand of that
 * command, or an option with its value. Checks that depend on the command wait until the pass is
 * over, so options may stand before or after it. The first problem found ends the reading, and its
 * message travels back in the record's error field.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <string_view>

namespace zv {

namespace {

// Largest width and largest height that --size accepts for a window, the limit itself included.
constexpr int kMaxWindowSide = 16384;
// The usage text spells this default out as "(256)", so the two have to change together.
constexpr int kDefaultIconSize = 256;
constexpr int kMaxIconSize = 4096;

/// A whole decimal number filling all of `text` (no sign for unsigned types, no spaces).
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    // from_chars stops at the first character that does not fit, so "12x" yields 12 with end short
    // of the text's end, and the second test turns it down. A number too large for T comes back as
    // an error. On a false return, out may already have been overwritten.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// For an int, from_chars accepts a leading minus, so "-3" parses and it is the comparison that
// rejects it, along with 0.
bool ParsePositive(std::string_view text, int& out) {
    return ParseWhole(text, out) && out > 0;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. The outputs are written last, so a refused size leaves the caller's width
// and height as they were.
bool ParseSize(std::string_view text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w, h;
    if (!ParsePositive(text.substr(0, x), w) || !ParsePositive(text.substr(x + 1), h)) return false;
    if (w > kMaxWindowSide || h > kMaxWindowSide) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return Parse(args);
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool commandRead = false;
    std::optional<std::string> size;  // read once the command is known
    // Returns a copy of the record as read so far, with the message set; callers should look at
    // ok() before using the other fields.
    auto fail = [&line](std::string text) {
        line.error = std::move(text);
        return line;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as words, not options. Anything longer with a
        // leading dash is an option, so "-5" after check-levels is reported as an unknown option
        // rather than a bad level number.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!commandRead && line.mode == Mode::Play) {
                commandRead = true;
                if (arg == "screenshot") {
                    line.mode = Mode::Screenshot;
                } else if (arg == "check-levels") {
                    line.mode = Mode::CheckLevels;
                } else if (arg == "icon") {
                    line.mode = Mode::Icon;
                } else if (arg == "replay") {
                    line.mode = Mode::Replay;
                } else {
                    return fail("unknown command '" + arg + "'");
                }
            } else if ((line.mode == Mode::Screenshot || line.mode == Mode::Icon ||
                        line.mode == Mode::Replay) &&
                       line.file.empty() && !arg.empty()) {
                // Taken once: with file filled, a second word falls through to the
                // unexpected-argument error, as an empty one does.
                line.file = arg;
            } else if (line.mode == Mode::CheckLevels) {
                int level;
                if (!ParsePositive(arg, level)) return fail("'" + arg + "' is not a level number");
                // Levels keep the order typed, and repeats are kept too.
                line.levels.push_back(level);
            } else {
                return fail("unexpected argument '" + arg + "'");
            }
            continue;
        }

        // An option, with its value after '=' or as the next argument.
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits at the first "=" alone, so "--config=a=b" gives the value "a=b". Options with a
        // single dash are not split, which makes "-h=1" an unknown option.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&]() -> std::optional<std::string> {
            // An empty value such as "--scene=" counts as missing, which lets the checks after the
            // loop read an empty string as "not given".
            if (inlineValue) return inlineValue->empty() ? std::nullopt : inlineValue;
            // A following argument that starts with "--" is left to be read as an option, so
            // "--seed --json" reports a missing number. A single dash is let through: "--seed -5"
            // reaches the number check and is refused there by name.
            if (i + 1 < args.size() && !args[i + 1].empty() && !args[i + 1].starts_with("--")) {
                // Moving i on keeps the loop from reading the value again as a word.
                return args[++i];
            }
            return std::nullopt;
        };
        auto flag = [&](bool& target) {
            target = true;
            // False when a value was attached, as in "--json=1"; the caller then fails, so the
            // target already being set does no harm.
            return !inlineValue;
        };

        if (name == "--help" || name == "-h") {
            if (inlineValue) return fail(name + " takes no value");
            // Drops whatever was read before the help option. A mistake earlier on the line has
            // already returned its error, so it wins over the help.
            line = CommandLine{};
            line.mode = Mode::Help;
            return line;
        } else if (name == "--headless") {
            if (!flag(line.headless)) return fail("--headless takes no value");
        } else if (name == "--json") {
            if (!flag(line.json)) return fail("--json takes no value");
        } else if (name == "--check") {
            if (!flag(line.check)) return fail("--check takes no value");
        } else if (name == "--replay" || name == "--write-replays") {
            std::optional<std::string> text = value();
            if (!text) return fail(name + (name == "--replay" ? " needs a FILE" : " needs a DIR"));
            (name == "--replay" ? line.replay : line.replayDir) = *text;
        } else if (name == "--difficulty") {
            if (!flag(line.difficulty)) return fail("--difficulty takes no value");
        } else if (name == "--layouts") {
            std::optional<std::string> text = value();
            if (!text || !ParsePositive(*text, line.layouts))
                return fail("--layouts needs a positive whole number");
        } else if (name == "--plot") {
            std::optional<std::string> text = value();
            if (!text) return fail("--plot needs a FILE");
            line.plot = *text;
        } else if (name == "--scene" || name == "--config") {
            std::optional<std::string> text = value();
            if (!text)
                return fail(name + (name == "--scene" ? " needs a scene NAME" : " needs a FILE"));
            (name == "--scene" ? line.scene : line.config) = *text;
        } else if (name == "--frames") {
            std::optional<std::string> text = value();
            if (!text) return fail("--frames needs a number of frames");
            if (!ParsePositive(*text, line.frames)) {
                return fail("--frames needs a positive whole number, not '" + *text + "'");
            }
        } else if (name == "--seed") {
            std::optional<std::string> text = value();
            if (!text) return fail("--seed needs a number");
            // Unsigned, so from_chars refuses a minus sign; 0 is a valid seed, and the optional
            // field tells it apart from no seed.
            uint64_t seed;
            if (!ParseWhole(*text, seed)) {
                return fail("--seed needs a non-negative whole number, not '" + *text + "'");
            }
            line.seed = seed;
        } else if (name == "--size") {
            // Kept as text because "--size 64" suits icon but not a window, and the command may
            // still follow. A repeated --size replaces the earlier one.
            size = value();
            if (!size) return fail("--size needs WIDTHxHEIGHT (icon: a size N)");
        } else {
            return fail("unknown option '" + name + "'");
        }
    }

    if (line.mode == Mode::Icon) {
        // Replaces the window defaults of 540 and 960, which would otherwise remain when icon is
        // given no --size.
        line.width = line.height = kDefaultIconSize;
        if (size && (!ParsePositive(*size, line.width) || line.width > kMaxIconSize)) {
            return fail("icon --size needs a size in pixels from 1 to " +
                        std::to_string(kMaxIconSize) + ", not '" + *size + "'");
        }
        line.height = line.width;
        if (line.file.empty()) return fail("icon needs the FILE to write");
    } else if (size && !ParseSize(*size, line.width, line.height)) {
        return fail("--size needs WIDTHxHEIGHT in pixels (such as 540x960), not '" + *size + "'");
    }
    if (line.mode == Mode::Screenshot) {
        if (line.file.empty()) return fail("screenshot needs the FILE to write");
        if (line.scene.empty() && line.replay.empty())
            return fail("screenshot needs --scene NAME or --replay FILE");
    }
    if (line.json && line.mode != Mode::CheckLevels)
        return fail("--json only applies to check-levels");
    if (line.mode == Mode::Replay && line.file.empty()) return fail("replay needs the record FILE");
    if (line.check && line.mode != Mode::Replay) return fail("--check only applies to replay");
    if (!line.replay.empty() && line.mode != Mode::Screenshot)
        return fail("--replay only applies to screenshot");
    if (!line.replayDir.empty() && line.mode != Mode::CheckLevels)
        return fail("--write-replays only applies to check-levels");
    // Parsing rejects 0 layouts and an empty plot name, so these tests are true exactly when the
    // option was given. Together with the next check, both options end up requiring check-levels.
    if ((line.layouts > 0 || !line.plot.empty()) && !line.difficulty)
        return fail("--layouts and --plot only apply to check-levels --difficulty");
    if (line.difficulty && line.mode != Mode::CheckLevels)
        return fail("--difficulty only applies to check-levels");
    return line;
}

// The screenshot frame count is inserted from its constant, but the 540x960 window default is
// typed into the text and must follow any change to the fields.
std::string CommandLine::Usage() {
    const std::string shotFrames = std::to_string(kScreenshotFrames);
    return "usage:\n"
           "  zorvane [--scene NAME] [--headless] [--frames N]   play\n"
           "  zorvane screenshot FILE --scene NAME [--frames N]  render offscreen, write a PNG\n"
           "  zorvane screenshot FILE --replay REC [--frames N]  a moment of a record\n"
           "  zorvane check-levels [N ...] [--json]              prove levels winnable\n"
           "  zorvane replay FILE [--headless] [--check]         play a record back (--check:\n"
           "                                                     exit 1 unless it ends as "
           "recorded)\n"
           "  zorvane icon FILE [--size N]                       draw the icon, N x N (256)\n"
           "  zorvane check-levels --difficulty [N ...] [--json] [--layouts K] [--plot FILE]\n"
           "                                                     measure the difficulty curve\n"
           "options:\n"
           "  --scene NAME     start in scene NAME\n"
           "  --headless       no window, no audio device, fixed frame time\n"
           "  --frames N       run N frames, then exit (screenshot: " +
           shotFrames +
           ", past the opening fade)\n"
           "  --config FILE    deployment settings (TOML); default $ZORVANE_CONFIG\n"
           "  --seed N         seed the random draws\n"
           "  --size WxH       window size in pixels (default 540x960)\n"
           "  --replay FILE    screenshot: a moment of the record, --frames after its start\n"
           "  --write-replays DIR  check-levels: keep each level's solution record in DIR\n"
           "  --help           show this text\n";
}

}  // namespace zv
