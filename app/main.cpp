// The zorvane executable: play in a window, run headless, take a screenshot, prove the levels
// winnable, or draw the game's icon.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/Icon.h"
#include "app/LevelChecker.h"
#include "app/LevelDifficulty.h"
#include "app/ReplayCommand.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/app/Paths.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "game/level/build/LevelFile.h"
#include "game/level/replay/ReplayStore.h"
#include "game/menus/Loader.h"

using namespace zv;

namespace {

constexpr const char* kLoadingScene = "Loading";

/// Makes the run's managers in the loading scene, then either goes straight to `scene`
/// (screenshots) or lets the loader open it after its title.
bool OpenFirstScenes(Engine& engine, const std::string& scene, bool direct) {
    World& w = engine.world();
    if (!scene.empty()) Loader::firstScene = scene;
    if (!w.LoadSceneNow(kLoadingScene)) return false;
    if (direct) return w.LoadSceneNow(Loader::firstScene);
    return true;
}

/// A program that starts the game and waits for it to show something (the start-up benchmark)
/// names an open file descriptor in ZORVANE_FIRST_PICTURE_FD: the game writes one line to it
/// once its first picture is shown (in a window: on the screen; a screenshot: written;
/// headless: its first frame run) and closes it.
void AnnounceFirstPicture() {
    static bool announced = false;
    if (announced) return;
    announced = true;
    const char* value = std::getenv("ZORVANE_FIRST_PICTURE_FD");
    if (!value || !*value) return;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    // Never the standard streams, whatever the variable says.
    if (*end != '\0' || fd <= 2 || fd > 65535) return;
    const char line[] = "first picture\n";
    if (write(static_cast<int>(fd), line, sizeof line - 1) < 0) return;
    close(static_cast<int>(fd));
}

/// Whether a window may open: a display is named, or SDL's driver is (the engine decides).
bool DisplayNamed() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

/// "1 to 50", or the numbers one by one where some are missing.
std::string LevelRange(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    if (levels.back() - levels.front() + 1 == static_cast<int>(levels.size()))
        return std::to_string(levels.front()) + " to " + std::to_string(levels.back());
    std::string out;
    for (int n : levels)
        out += (out.empty() ? "" : ", ") + std::to_string(n);
    return out;
}

/// The scenes --scene takes: the player's first, the levels as a range, then the pages that
/// show one part of the game on its own.
std::string SceneHelp() {
    std::vector<std::string> others;
    for (const std::string& name : World::SceneNames()) {
        const bool level = name.size() > 5 && name.starts_with("Level") &&
                           std::all_of(name.begin() + 5, name.end(), ::isdigit);
        if (!level && name != "Start" && name != "Ball" && name != kLoadingScene)
            others.push_back(name);
    }
    const std::vector<int> levels = LevelFile::Available();
    std::string text =
        "scenes (--scene NAME, screenshot FILE --scene NAME):\n"
        "  Start                the menu: the level list, the daily reward\n"
        "  Ball                 the ball shop\n";
    if (!levels.empty()) {
        std::string range = "Level" + std::to_string(levels.front());
        if (levels.size() > 1) range += " ... Level" + std::to_string(levels.back());
        range.resize(std::max<size_t>(range.size() + 1, 21), ' ');
        text += "  " + range + "the levels (" + std::to_string(levels.size()) + ": " +
                LevelRange(levels) + ")\n";
    }
    std::string line = "  pages that show one part of the art:";
    for (const std::string& name : others) {
        if (line.size() + 1 + name.size() > 78) {
            text += line + "\n";
            line = "   ";
        }
        line += " " + name;
    }
    if (!others.empty()) text += line + "\n";
    return text;
}

std::string KeyHelp() {
    return "keys in the window (the mouse is the finger):\n"
           "  Escape               pause a level; close the open panel or window; leave the shop\n"
           "  Enter, Space         Go (drop the ball); Play in the level panel\n"
           "  F11                  full screen on or off\n"
           "  Ctrl+Q               quit (so does closing the window)\n";
}

std::string Help() {
    return CommandLine::Usage() + "\n" + SceneHelp() + "\n" + KeyHelp() +
           "\nsaves: prefs.db and zorvane.log in $ZORVANE_DATA_DIR, else $XDG_DATA_HOME/zorvane,\n"
           "else ~/.local/share/zorvane\n";
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl = CommandLine::Parse(argc, argv);
    if (!cl.ok()) {
        std::fprintf(stderr, "zorvane: %s\n\n%s", cl.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl.mode == CommandLine::Mode::Help) {
        std::fputs(Help().c_str(), stdout);
        return 0;
    }
    if (cl.mode == CommandLine::Mode::Icon) {
        if (!WriteIcon(cl.file, cl.width)) return 1;
        std::printf("%s\n", cl.file.c_str());
        return 0;
    }
    if (!cl.scene.empty() && !World::HasScene(cl.scene)) {
        std::fprintf(stderr,
                     "zorvane: there is no scene \"%s\"; zorvane --help lists the scene names\n",
                     cl.scene.c_str());
        return 2;
    }
    if (cl.mode == CommandLine::Mode::CheckLevels) {
        const std::vector<int> levels = LevelFile::Available();
        for (int n : cl.levels) {
            if (!std::binary_search(levels.begin(), levels.end(), n)) {
                std::fprintf(stderr, "zorvane: there is no level %d; the game has %zu levels: %s\n",
                             n, levels.size(), LevelRange(levels).c_str());
                return 2;
            }
        }
    }

    Settings::Get().Load(Settings::ConfigPath(cl.config));
    std::string logFile = Settings::Get().String("log.file");
    Log::OpenFile(logFile.empty() ? Paths::LogFile() : logFile);

    if (cl.mode == CommandLine::Mode::CheckLevels && cl.difficulty) {
        LevelDifficulty::Options options;
        if (cl.layouts > 0) {
            // A tenth as many margin runs, but no fewer than 100: a margin is read against 80%.
            options.layouts = cl.layouts;
            options.marginLayouts = std::max(cl.layouts / 10, std::min(cl.layouts, 100));
        }
        if (!cl.plot.empty()) options.plot = cl.plot;
        return LevelDifficulty::Run(cl.levels, cl.json, options);
    }
    if (cl.mode == CommandLine::Mode::CheckLevels)
        return LevelChecker::Run(cl.levels, cl.json, cl.replayDir);
    if (cl.mode == CommandLine::Mode::Replay) return ReplayCommand::Run(cl);
    if (cl.mode == CommandLine::Mode::Screenshot && !cl.replay.empty())
        return ReplayCommand::Screenshot(cl);

    EngineOptions options;
    options.headless = cl.headless || cl.mode == CommandLine::Mode::Screenshot;
    // The loading scene's backdrop is drawn while the window opens, or read from the picture
    // an earlier start kept.
    if (!options.headless && DisplayNamed())
        Renderer::DrawAhead(Sprite::Find(Loader::kBackdrop), cl.width, cl.height,
                            Paths::DataDir() + "/pictures");
    options.audio = !options.headless;
    options.prefsPath = Paths::PrefsFile();
    options.width = cl.width;
    options.height = cl.height;
    options.seed = cl.seed;
    options.firstPicture = AnnounceFirstPicture;
    Engine engine(options);

    if (cl.mode == CommandLine::Mode::Screenshot) {
        if (!OpenFirstScenes(engine, cl.scene, true)) return 1;
        engine.Frames(cl.frames > 0 ? cl.frames : CommandLine::kScreenshotFrames);
        if (!engine.Screenshot(cl.file)) return 1;
        AnnounceFirstPicture();
        std::printf("%s\n", cl.file.c_str());
        return 0;
    }

    if (!options.headless && engine.headless()) {
        // A game nobody can see would run for ever: say why and stop.
        if (engine.noDisplay())
            Log::Print("no display: set DISPLAY, or use --headless / screenshot");
        return 1;
    }
    // Each attempt played is recorded; the best run of each level and the last ten are kept.
    ReplayStore::SetFolder(Paths::DataDir() + "/replays");
    if (!OpenFirstScenes(engine, cl.scene, false)) return 1;
    if (engine.headless()) {
        engine.Frame();
        AnnounceFirstPicture();
        engine.Frames((cl.frames > 0 ? cl.frames : 600) - 1);
        return 0;
    }
    return engine.RunWindow(cl.frames);
}
