// The online manager at the start of a run: what it says about the stored progress, and a
// returning player's start. A player who signed in on an earlier run is signed in again
// silently with the login the desktop's secret store kept; with no store answering, nothing is
// started by itself and the Facebook button says the player is signed out. Either way the menu
// plays at once: no code panel, no browser, no pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "FakeServices.h"
#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/menus/MainMenu.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "platform/secrets/SecretStore.h"
#include "platform/social/FacebookSdk.h"
#include "support/MenuTestKit.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace testing_online;
using namespace std::chrono_literals;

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

/// A secret store in memory, for the runs of a test: what the desktop's would keep.
class MemoryStore : public SecretStore {
  public:
    std::optional<std::string> Load(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = items_.find(key);
        return it == items_.end() ? std::nullopt : std::optional(it->second);
    }
    bool Save(const std::string& key, const std::string&, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        items_[key] = secret;
        return true;
    }
    void Erase(const std::string& key) override {
        std::lock_guard lock(mutex_);
        items_.erase(key);
    }
    size_t size() {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

  private:
    std::mutex mutex_;
    std::map<std::string, std::string> items_;
};

class ReturningPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "zv_returning_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The cloud save's local copy and the log go to the data folder: this one, never the
        // user's.
        if (const char* was = std::getenv("ZORVANE_DATA_DIR")) savedDataDir_ = was;
        setenv("ZORVANE_DATA_DIR", dir_.c_str(), 1);
        Settings& s = Settings::Get();
        s.Reset();
        s.Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        s.Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        s.Set("facebook.graph_url", facebook_.Url());
        // Nothing answers there: the cloud save's steps fail on loopback, and nothing leaves.
        for (const char* key :
             {"aws.cognito_identity_url", "aws.cognito_sync_url", "aws.dynamodb_url"})
            s.Set(key, std::string("http://127.0.0.1:9"));
        facebook_.script = {"ok"};
    }
    void TearDown() override {
        engine_.reset();
        SecretStore::Use(nullptr);
        Settings::Get().Reset();
        if (savedDataDir_)
            setenv("ZORVANE_DATA_DIR", savedDataDir_->c_str(), 1);
        else
            unsetenv("ZORVANE_DATA_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// A run of the game: the loading scene's managers, then the menu.
    void StartRun() {
        engine_.reset();
        EngineOptions options;
        options.prefsPath = dir_ + "/prefs.db";
        engine_ = std::make_unique<Engine>(options);
        World& w = engine_->world();
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        AwsManager::instance->facebook().SetClock([this] { return now_; });
        AwsManager::instance->facebook().SetBrowserOpener([this](const std::string&) {
            ++browserOpened_;
            return true;
        });
        ASSERT_TRUE(
            menutest::RunUntil(*engine_, 5, [&] { return w.activeSceneName() == "Start"; }));
        menu_ = w.FindObjectOfType<MainMenu>();
        ASSERT_NE(menu_, nullptr);
        ASSERT_TRUE(PlayUntil([&] { return !menu_->openingScroll(); }));
        engine_->Frames(2);
        if (GameObject* table = menu_->dailyReward.get()) table->SetActive(false);
    }
    /// Frames until `done`, watching that nothing of a sign-in gets in the player's way.
    bool PlayUntil(const std::function<bool()>& done, float seconds = 10) {
        Leaderboard* board = Leaderboard::instance.get();
        return menutest::RunUntil(*engine_, seconds, [&] {
            prompted_ = prompted_ || board->loginCodePanel->activeInHierarchy() ||
                        board->leaderboardDB->activeSelf();
            paused_ = paused_ || engine_->world().timeScale() != 1.f;
            std::this_thread::sleep_for(1ms);  // the loopback answers in real time
            return done();
        });
    }
    bool SignedOutShown() { return menu_->signedOutText->activeInHierarchy(); }
    /// The device's store says that the player signed in on an earlier run.
    void SignedInBefore() {
        EngineOptions options;
        options.prefsPath = dir_ + "/prefs.db";
        Engine seed(options);
        GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
        seed.Frame();
    }
    /// The menu's level 1 button plays level 1.
    void PlayLevelOne() {
        World& w = engine_->world();
        menutest::TapObject(*engine_, w.FindByName("Level Button 1"));
        ASSERT_TRUE(PlayUntil([&] { return w.FindByName("Play") != nullptr; }, 3));
        engine_->Frames(40);  // the panel's opening
        menutest::TapObject(*engine_, w.FindByName("Play"));
        EXPECT_TRUE(PlayUntil([&] { return engine_->world().activeSceneName() == "Level1"; }))
            << "pressing a level does nothing";
    }
    std::string StoreFileBytes() {
        std::string all;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::ifstream f(e.path(), std::ios::binary);
            all += std::string((std::istreambuf_iterator<char>(f)), {});
        }
        return all;
    }

    FakeFacebook facebook_;
    std::string dir_;
    std::optional<std::string> savedDataDir_;
    std::unique_ptr<Engine> engine_;
    MainMenu* menu_ = nullptr;
    std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
    int browserOpened_ = 0;
    bool prompted_ = false, paused_ = false;
};

TEST_F(ReturningPlayer, IsSignedInAgainSilentlyWithTheLoginKeptFromTheFirstRun) {
    auto store = std::make_shared<MemoryStore>();
    SecretStore::Use(store);
    // The first run: the player signs in with the menu's button and enters the code.
    StartRun();
    Log::Capture log;
    menutest::TapObject(*engine_, menu_->facebookButton.get());
    ASSERT_TRUE(menutest::RunUntil(
        *engine_, 5, [&] { return AwsManager::instance->facebook().PendingCode().has_value(); }));
    now_ += 5s;
    ASSERT_TRUE(PlayUntil([&] { return store->size() == 1u; })) << "the login is not kept";
    GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");  // the cloud merge's mark
    engine_->Frames(2);
    const int codes = facebook_.codes;
    EXPECT_EQ(codes, 1);

    // The next run: straight to the level select, signed in, nothing asked.
    prompted_ = paused_ = false;
    StartRun();
    EXPECT_TRUE(PlayUntil([&] { return AwsManager::instance->fbConnected; }));
    EXPECT_TRUE(PlayUntil([&] { return AwsManager::instance->fbId == FakeFacebook::kUserId; }))
        << "the profile was not read with the kept login";
    EXPECT_EQ(facebook_.codes, codes) << "a new device login was started";
    EXPECT_EQ(browserOpened_, 1) << "the browser opened again";
    EXPECT_FALSE(SignedOutShown());
    PlayLevelOne();
    EXPECT_FALSE(prompted_) << "a sign-in panel came up by itself";
    EXPECT_FALSE(paused_) << "time was paused";

    // Kept in the secret store only: not in the preferences or any file, not in the log.
    EXPECT_EQ(StoreFileBytes().find(FakeFacebook::kUserToken), std::string::npos);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(FakeFacebook::kUserToken), std::string::npos) << line;
}

TEST_F(ReturningPlayer, AKeptLoginThatHasRunOutIsForgottenAndThePlayerIsSignedOut) {
    auto store = std::make_shared<MemoryStore>();
    store->Save("facebook-login", "",
                R"({"token": "old", "user": "10001", "expires": 1000})");  // 1970
    SecretStore::Use(store);
    SignedInBefore();
    StartRun();
    EXPECT_TRUE(PlayUntil([&] { return SignedOutShown(); }));
    EXPECT_TRUE(PlayUntil([&] { return store->size() == 0u; }));
    EXPECT_FALSE(AwsManager::instance->fbConnected);
    EXPECT_EQ(facebook_.codes, 0);
    PlayLevelOne();
    EXPECT_FALSE(prompted_);
    EXPECT_FALSE(paused_);
}

// The desktop's own store, with no D-Bus session to reach it: the player is told, and plays.
TEST_F(ReturningPlayer, WithNoSecretStoreAnsweringNothingStartsByItself) {
    const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = before ? before : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str(), 1);
    SecretStore::Use(nullptr);  // the real one
    SignedInBefore();
    Log::Capture log;
    StartRun();
    EXPECT_TRUE(PlayUntil([&] { return SignedOutShown(); }))
        << "the Facebook button does not say that the player is signed out";
    engine_->Frames(40);
    menutest::Shot(*engine_, "menu-signed-out");
    EXPECT_TRUE(log.Contains("secret store: no answer"));
    EXPECT_FALSE(AwsManager::instance->fbConnected);
    EXPECT_FALSE(AwsManager::instance->facebook().LoginInProgress());
    EXPECT_EQ(facebook_.codes, 0);
    EXPECT_EQ(browserOpened_, 0);
    PlayLevelOne();
    EXPECT_FALSE(prompted_);
    EXPECT_FALSE(paused_);
    if (before)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace zv
