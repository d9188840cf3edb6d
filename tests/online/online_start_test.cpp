// The online manager at the start of a run: what it says about the stored progress.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/online/AwsManager.h"

namespace zv {
namespace {

TEST(OnlineStart, TheStoredUnlockedLevelsAreLoggedInWords) {
    Log::SetQuiet(true);
    Settings::Get().Reset();
    Engine engine;
    for (int stored : {0, 7}) {
        GamePrefs::SetInt(Constants::TOTAL_UNLOCKED_LEVELS, stored);
        Log::Capture log;
        engine.world().CreateObject("AwsManager")->AddComponent<AwsManager>();
        EXPECT_TRUE(log.Contains("unlocked levels: " + std::to_string(stored))) << stored;
        for (const std::string& line : log.Lines())
            EXPECT_NE(line, std::to_string(stored)) << "a bare number says nothing";
    }
}

}  // namespace
}  // namespace zv
