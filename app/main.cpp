// The zorvane executable: play in a window, run headless, take a screenshot, or prove the
// levels winnable.
#include <cstdio>
#include <iostream>

#include "app/LevelChecker.h"
#include "app/ReplayCommand.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/app/Paths.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/level/replay/ReplayStore.h"
#include "game/menus/Loader.h"

using namespace zv;

namespace {

constexpr const char* kLoadingScene = "Loading";

/// Makes the run's managers in the loading scene, then either goes straight to `scene`
/// (screenshots) or lets the loader open it after its title.
bool OpenFirstScenes(Engine& engine, const std::string& scene, bool direct) {
    World& w = engine.world();
    if (!scene.empty() && !World::HasScene(scene)) {
        Log::Print("There is no scene \"" + scene + "\"; starting with the menu");
    } else if (!scene.empty()) {
        Loader::firstScene = scene;
    }
    if (!w.LoadSceneNow(kLoadingScene)) return false;
    if (direct) return w.LoadSceneNow(Loader::firstScene);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl = CommandLine::Parse(argc, argv);
    if (!cl.ok()) {
        std::fprintf(stderr, "zorvane: %s\n\n%s", cl.error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl.mode == CommandLine::Mode::Help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }

    Settings::Get().Load(Settings::ConfigPath(cl.config));
    std::string logFile = Settings::Get().String("log.file");
    Log::OpenFile(logFile.empty() ? Paths::LogFile() : logFile);

    if (cl.mode == CommandLine::Mode::CheckLevels)
        return LevelChecker::Run(cl.levels, cl.json, cl.replayDir);
    if (cl.mode == CommandLine::Mode::Replay) return ReplayCommand::Run(cl);
    if (cl.mode == CommandLine::Mode::Screenshot && !cl.replay.empty())
        return ReplayCommand::Screenshot(cl);

    EngineOptions options;
    options.headless = cl.headless || cl.mode == CommandLine::Mode::Screenshot;
    options.audio = !options.headless;
    options.prefsPath = Paths::PrefsFile();
    options.width = cl.width;
    options.height = cl.height;
    options.seed = cl.seed;
    Engine engine(options);

    if (cl.mode == CommandLine::Mode::Screenshot) {
        if (!OpenFirstScenes(engine, cl.scene, true)) return 1;
        engine.Frames(cl.frames > 0 ? cl.frames : 1);
        if (!engine.Screenshot(cl.file)) return 1;
        std::printf("%s\n", cl.file.c_str());
        return 0;
    }

    // Each attempt played is recorded; the best run of each level and the last ten are kept.
    ReplayStore::SetFolder(Paths::DataDir() + "/replays");
    if (!OpenFirstScenes(engine, cl.scene, false)) return 1;
    if (engine.headless()) {
        engine.Frames(cl.frames > 0 ? cl.frames : 600);
        return 0;
    }
    return engine.RunWindow(cl.frames);
}
