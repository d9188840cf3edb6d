/*
 * Loads a recorded game and plays it back on an engine built for that one run: in a window,
 * headless to a verdict, or for a set number of frames before a picture. Both entry points load
 * the record before building the engine, so a file that gives no record ends with exit code 1 and
 * no engine. They then open the loading scene and, except in a headless run, hand the record to
 * Replays::Watch before loading the scene that SceneFor picks for the record's level.
 */
#include "app/ReplayCommand.h"

#include <cstdio>

#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/app/Paths.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/level/replay/ReplayRecord.h"
#include "game/level/replay/ReplayStore.h"
#include "game/level/replay/Replays.h"

namespace zv {

namespace {

constexpr const char* kLoadingScene = "Loading";

EngineOptions Options(const CommandLine& cl, bool headless) {
    EngineOptions options;
    options.headless = headless;
    options.audio = !headless;
    // Watching writes nothing, but the player may leave the replay for the menu and play on.
    options.prefsPath = headless ? "" : Paths::PrefsFile();
    options.width = cl.width;
    options.height = cl.height;
    options.seed = cl.seed;
    return options;
}

void SayVersion(const std::string& path, const ReplayRecord& r) {
    if (r.version != ZORVANE_VERSION)
        Log::Print("Replay " + path + " was recorded by version " + r.version + ", this is " +
                   ZORVANE_VERSION + ": it is played all the same");
}

}  // namespace

int ReplayCommand::Run(const CommandLine& cl) {
    std::optional<ReplayRecord> record = ReplayRecord::Load(cl.file);
    if (!record) return 1;
    const bool headless = cl.headless || cl.check;
    if (!cl.check) SayVersion(cl.file, *record);
    // Headless, the one line that matters is the verdict: the game's own lines (the managers
    // starting, adverts loading) still reach the log file.
    if (headless) Log::SetQuiet(true);
    Engine engine(Options(cl, headless));
    World& w = engine.world();
    if (!w.LoadSceneNow(kLoadingScene)) return 1;
    // Asks the engine, not the local flag: it can end up headless although a window was wanted,
    // and then the record is checked instead of watched.
    if (engine.headless()) {
        const Replays::Checked c = Replays::Check(w, *record);
        std::printf("%s\n", c.verdict.c_str());
        std::fflush(stdout);
        // A mismatch fails the run only under --check; plain --headless prints the same verdict
        // and exits 0.
        return cl.check && !c.matches ? 1 : 0;
    }
    ReplayStore::SetFolder(Paths::DataDir() + "/replays");
    Replays::Watch(*record, Constants::MAIN_MENU_SCENE);
    if (!w.LoadSceneNow(Replays::SceneFor(record->level))) return 1;
    return engine.RunWindow(cl.frames);
}

int ReplayCommand::Screenshot(const CommandLine& cl) {
    std::optional<ReplayRecord> record = ReplayRecord::Load(cl.replay);
    if (!record) return 1;
    SayVersion(cl.replay, *record);
    Engine engine(Options(cl, true));
    World& w = engine.world();
    if (!w.LoadSceneNow(kLoadingScene)) return 1;
    Replays::Watch(*record, "");
    if (!w.LoadSceneNow(Replays::SceneFor(record->level))) return 1;
    // Without a positive frame count one frame still runs before the picture.
    engine.Frames(cl.frames > 0 ? cl.frames : 1);
    if (!engine.Screenshot(cl.file)) return 1;
    std::printf("%s\n", cl.file.c_str());
    return 0;
}

}  // namespace zv
