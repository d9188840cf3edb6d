// A level scene from its file: a refused file shows the menu instead of crashing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "game/level/build/LevelFile.h"
#include "game/level/build/LevelScene.h"

using namespace zv;

namespace {

TEST(LevelScene, ARefusedFileShowsTheMenuWithOneLine) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv-levels-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "level07.json") << R"({"level": 7, "bumperCount": 2,
            "bumpersForTreeStar": 1, "cup": {"position": [0, 2.5]}, "spikes": [{"width": 3}]})";
    }
    setenv("ZORVANE_LEVELS_DIR", dir.c_str(), 1);
    LevelScene::RegisterAll();  // "Level7" now reads the broken file
    unsetenv("ZORVANE_LEVELS_DIR");

    Engine engine;
    World& w = engine.world();
    ASSERT_TRUE(w.LoadSceneNow("Loading"));
    Log::Capture log;
    w.LoadScene("Level7");
    w.Frames(3);
    EXPECT_EQ(w.activeSceneName(), "Start");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("level07.json"), std::string::npos);
    EXPECT_NE(log.Lines()[0].find("spikes[0].position is missing"), std::string::npos);
    fs::remove_all(dir);
    // Put the shipped levels back for whoever runs next in this process.
    LevelScene::RegisterAll();
}

}  // namespace
