// The online manager's account side, end to end against loopback services: the Facebook device
// login and Graph API (FakeFacebook), Cognito Identity and Sync (their fakes, which check every
// signature), the leaderboard table (dynalite) and a connectivity probe. Covers the sign-in
// chain, the first-sign-in merge both ways, a second user on the device, the updates after
// sign-in (online and offline) and the version check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "DynaliteServer.h"
#include "FakeServices.h"
#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/base/GamePrefs.h"
#include "game/menus/MainMenu.h"
#include "game/online/AwsManager.h"
#include "game/online/InternetMessage.h"
#include "game/online/Leaderboard.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/social/FacebookSdk.h"
#include "support/MenuTestKit.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace testing_online;
using namespace std::chrono_literals;
using Board = std::map<int, std::set<std::string>>;

constexpr const char* kTable = "ZorvaneLeaderboard";
constexpr const char* kIdentity = "us-east-1:identity-1/playerInfo";

// Answers every GET with 200: the network is there.
class ProbeServer : public LoopbackServer {
  public:
    ProbeServer() {
        server_.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        Start();
    }
};

class Account : public DynaliteSuite {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        ZV_REQUIRE_DYNALITE();
        ASSERT_NE(server_, nullptr) << "dynalite did not start";
        std::string tmpl = (fs::temp_directory_path() / "zv_account_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("ZORVANE_DATA_DIR", dir_.c_str(), 1);
        // A sign-in keeps its login in the secret store: never the user's own.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorvane-tests", 1);

        Settings& s = Settings::Get();
        s.Reset();
        s.Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        s.Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        s.Set("facebook.graph_url", facebook_.Url());
        s.Set("aws.region", std::string("us-east-1"));
        s.Set("aws.identity_pool_id", std::string("us-east-1:pool"));
        s.Set("aws.cognito_identity_url", identity_.Url());
        s.Set("aws.cognito_sync_url", sync_.Url());
        s.Set("aws.dynamodb_url", server_->Url());
        SetOnline(true);
        identity_.expiration =
            std::chrono::duration<double>(Clock::now().time_since_epoch() + 1h).count();

        EngineOptions options;
        options.prefsPath = dir_ + "/prefs.db";
        engine_ = std::make_unique<Engine>(options);
        admin_ = std::make_unique<DynamoDbClient>(TestCredentials(), server_->Url(), "us-east-1");
        ResetTable(*admin_, kTable, step_);

        World& w = engine_->world();
        aws_ = w.CreateObject("AwsManager")->AddComponent<AwsManager>();
        w.CreateObject("Leaderboard")->AddComponent<Leaderboard>();
        w.CreateObject("Ads")->AddComponent<AdManager>();
        aws_->facebook().SetClock([this] { return now_; });
        aws_->facebook().SetBrowserOpener([](const std::string&) { return true; });
        GamePrefs::SetString("Level1Unlocked", "unlocked");
        facebook_.script = {"ok"};
        log_.Clear();
    }
    void TearDown() override {
        admin_.reset();
        engine_.reset();
        Settings::Get().Reset();
        unsetenv("ZORVANE_DATA_DIR");
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        Log::SetQuiet(false);
    }

    void SetOnline(bool on) {
        Settings::Get().Set("net.probe_url",
                            on ? probe_.Url() + "/ping" : std::string("http://127.0.0.1:9/ping"));
    }
    // Frames (with the loopback services answering in between) until `done` holds.
    bool RunUntil(const std::function<bool()>& done) { return PumpUntil(done, step_); }
    // Frames until nothing is in flight anywhere: the HTTP client is idle for a few frames.
    void Settle() {
        int quiet = 0;
        RunUntil([&] {
            quiet = HttpClient::Current()->Pending() == 0 ? quiet + 1 : 0;
            return quiet > 5;
        });
    }
    // The whole chain from the sign-in to the first synchronisation's follow-ups.
    void SignIn() {
        aws_->InitializeFb();
        ASSERT_TRUE(RunUntil([&] { return aws_->facebook().PendingCode().has_value(); }));
        now_ += 5s;  // the player entered the code; the next poll says yes
        ASSERT_TRUE(RunUntil([&] { return log_.Contains("aws sync ok!!!"); }));
        Settle();
    }

    std::optional<std::string> Cloud(const std::string& key) {
        return sync_.Locked([&](FakeCognitoSync& s) -> std::optional<std::string> {
            auto& records = s.datasets[kIdentity].records;
            auto it = records.find(key);
            if (it == records.end()) return std::nullopt;
            return it->second.value;
        });
    }
    void SeedCloud(std::map<std::string, std::string> records) {
        for (auto& [k, v] : records)
            sync_.Seed(kIdentity, k, v, FakeCognitoSync::Now() - 60);
    }
    Board Items(int level) {
        DynamoDbResult r = Await(
            [&](auto cb) {
                admin_->Query(kTable, {{"Level", "EQ", {{"S", std::to_string(level)}}}}, 0, cb);
            },
            step_);
        EXPECT_TRUE(r.ok) << r.message;
        Board out;
        for (const json& item : r.Items()) {
            auto ids = item["UserIds"]["SS"].get<std::vector<std::string>>();
            out[std::stoi(item["Time"]["N"].get<std::string>())] = {ids.begin(), ids.end()};
        }
        return out;
    }
    void PutItem(const json& item) {
        ASSERT_TRUE(Await([&](auto cb) { admin_->PutItem(kTable, item, {}, cb); }, step_).ok);
    }
    void PutTime(int level, int time, const std::string& id) {
        PutItem({{"Level", {{"S", std::to_string(level)}}},
                 {"Time", {{"N", std::to_string(time)}}},
                 {"UserIds", {{"SS", {id}}}}});
    }
    int SyncUpdates() {
        return sync_.Locked([](FakeCognitoSync& s) { return s.updates; });
    }
    // The game's own lines, in order, among those given.
    std::vector<std::string> LinesAmong(const std::set<std::string>& wanted) {
        std::vector<std::string> out;
        for (const std::string& l : log_.Lines())
            if (wanted.count(l)) out.push_back(l);
        return out;
    }

    using Clock = std::chrono::system_clock;
    // Servers first: they outlive the engine, whose objects cancel what they sent.
    FakeFacebook facebook_;
    FakeCognitoIdentity identity_;
    FakeCognitoSync sync_{identity_};
    ProbeServer probe_;
    std::string dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<DynamoDbClient> admin_;
    std::function<void()> step_ = [this] { engine_->Frame(); };
    AwsManager* aws_ = nullptr;
    Clock::time_point now_ = Clock::now();
    Log::Capture log_;
};

TEST_F(Account, TheSignInChainRunsInOrderAndKeepsTheTokenOutOfLogAndStore) {
    SignIn();
    EXPECT_TRUE(aws_->fbConnected);
    EXPECT_EQ(aws_->fbId, FakeFacebook::kUserId);
    EXPECT_EQ(aws_->fbName, "Ann Example");
    EXPECT_EQ(aws_->fbEmail, "ann@example.com");
    EXPECT_EQ(facebook_.scope, "public_profile,email,user_friends");
    EXPECT_EQ(facebook_.fields.back(), "name,email");
    EXPECT_EQ(aws_->friendsIds, (std::vector<std::string>{"20002", FakeFacebook::kUserId}));
    // Up to the profile's answer the chain runs in one go, in this order; the friends' list,
    // the synchronisations and the version check answer in whatever order the network gives.
    std::vector<std::string> chain =
        LinesAmong({"initializing facebok", "loggin in", "facebook is logged in",
                    "initializing cognito", "initializing DynamoDb client", "old user detected",
                    "sinchronizing with aws", "got fb info"});
    chain.resize(std::min<size_t>(chain.size(), 8));
    EXPECT_EQ(chain, (std::vector<std::string>{"initializing facebok", "loggin in",
                                               "facebook is logged in", "initializing cognito",
                                               "initializing DynamoDb client", "old user detected",
                                               "sinchronizing with aws", "got fb info"}));
    EXPECT_EQ(log_.Count("got fb friends"), 1);
    // The first sync uploads and synchronises again; the version is checked after the first
    // (and once more after the second when its answer had not come yet).
    EXPECT_EQ(log_.Count("aws sync ok!!!"), 2);
    EXPECT_EQ(log_.Count("sinchronizing with aws"), 2);
    const std::vector<std::string> after = LinesAmong({"aws sync ok!!!", "checking Game Version"});
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], "aws sync ok!!!");
    EXPECT_EQ(after[1], "checking Game Version");
    EXPECT_LE(log_.Count("checking Game Version"), 2);
    EXPECT_TRUE(log_.Contains("token expira la :"));
    EXPECT_TRUE(log_.Contains("Successfully synced for dataset: Dataset{name=playerInfo"));
    EXPECT_EQ(Cloud("facebookId"), FakeFacebook::kUserId);
    EXPECT_EQ(Cloud("facebookName"), "Ann Example");
    EXPECT_EQ(Cloud("facebookEmail"), "ann@example.com");
    EXPECT_EQ(GamePrefs::GetString("facebookId"), FakeFacebook::kUserId);
    EXPECT_EQ(sync_.Locked([](FakeCognitoSync& s) { return s.badSignatures; }), 0);
    EXPECT_TRUE(aws_->updateCheck);

    // The access token is a secret: not in any log line, not in the preferences file.
    for (const std::string& line : log_.Lines())
        EXPECT_EQ(line.find(FakeFacebook::kUserToken), std::string::npos) << line;
    engine_->Frame();
    GamePrefs::Checkpoint();
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().rfind("prefs.db", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(FakeFacebook::kUserToken), std::string::npos) << entry.path();
    }

    // Asked again in the same run while signed in: only the app activation goes out.
    const int codes = facebook_.Codes();
    const size_t activations = facebook_.activations.size();
    aws_->InitializeFb();
    Settle();
    EXPECT_EQ(facebook_.Codes(), codes);
    EXPECT_EQ(facebook_.activations.size(), activations + 1);
}

// A new cloud player: the device's progress goes up once, with the times of finished levels.
struct NewPlayerCase {
    int unlocked;
    std::optional<std::string> stars;
    std::vector<int> timedLevels;
};
class NewCloudPlayer : public Account, public testing::WithParamInterface<NewPlayerCase> {};

TEST_P(NewCloudPlayer, TheFirstSignInUploadsTheDevicesProgress) {
    const NewPlayerCase& c = GetParam();
    {
        for (int level = 1; level <= c.unlocked; ++level)
            GamePrefs::SetString("Level" + std::to_string(level) + "Unlocked", "unlocked");
        const int stars[] = {3, 2, 1, 3};
        for (int level = 1; level < c.unlocked; ++level) {
            GamePrefs::SetInt("Level" + std::to_string(level) + "Stars", stars[level - 1]);
            GamePrefs::SetInt("Level" + std::to_string(level) + "Time", 1000 + level);
        }
        GamePrefs::SetInt("coinCount", 120);
        GamePrefs::SetString("unlockedBalls", "3.7.");
        SignIn();

        EXPECT_EQ(Cloud("unlockedLevels"), std::to_string(c.unlocked));
        EXPECT_EQ(Cloud("coins"), "120");
        EXPECT_EQ(Cloud("unlockedBalls"), "3.7.");
        EXPECT_EQ(Cloud("stars"), c.stars);
        EXPECT_EQ(GamePrefs::GetString("fbFirstLoginDone"), "true");
        EXPECT_EQ(aws_->unlockedL, c.unlocked);
        for (int level = 1; level <= 6; ++level) {
            const bool timed = std::count(c.timedLevels.begin(), c.timedLevels.end(), level) > 0;
            Board expected;
            if (timed) expected[1000 + level] = {FakeFacebook::kUserId};
            EXPECT_EQ(Items(level), expected) << level;
        }
        EXPECT_EQ(log_.Count("new aws player detected"), 1);
        EXPECT_EQ(log_.Count("first update new aws player"), 1);
        // The upload is a second synchronisation, and the merge never runs again.
        EXPECT_EQ(log_.Count("aws sync ok!!!"), 2);
        Leaderboard* board = Leaderboard::instance.get();
        ASSERT_NE(board, nullptr);
        EXPECT_FALSE(board->leaderboardDB->activeSelf());
    }
}
INSTANTIATE_TEST_SUITE_P(Levels, NewCloudPlayer,
                         testing::Values(NewPlayerCase{1, std::nullopt, {}},
                                         NewPlayerCase{5, "3.2.1.3.", {2, 3, 4}}));

// An existing cloud player on a device that is ahead: the cloud's coins and the stars it covers
// win, levels and balls are only added, and the game reloads once the last restore is answered.
TEST_F(Account, TheFirstSignInOfAnExistingCloudPlayerRestoresAndReloads) {
    SeedCloud({{"unlockedLevels", "6"},
               {"coins", "900"},
               {"stars", "3.2.3.1.2."},
               {"unlockedBalls", "3.7.12."}});
    for (int level = 2; level <= 5; ++level)
        PutTime(level, 2000 + level, FakeFacebook::kUserId);
    for (int level = 1; level <= 8; ++level)
        GamePrefs::SetString("Level" + std::to_string(level) + "Unlocked", "unlocked");
    GamePrefs::SetInt("Level1Stars", 1);
    GamePrefs::SetInt("Level7Stars", 3);
    GamePrefs::SetInt("coinCount", 50);
    GamePrefs::SetInt("totalUnlockedLevels", 8);
    GamePrefs::SetString("unlockedBalls", "4.");
    SignIn();

    EXPECT_EQ(log_.Count("old aws player detected"), 1);
    EXPECT_EQ(aws_->unlockedL, 6);
    EXPECT_EQ(GamePrefs::GetInt("coinCount"), 900);
    const int cloudStars[] = {3, 2, 3, 1, 2};
    for (int level = 1; level <= 5; ++level) {
        const std::string n = std::to_string(level);
        EXPECT_EQ(GamePrefs::GetInt("Level" + n + "Stars"), cloudStars[level - 1]) << level;
        if (level >= 2) {
            EXPECT_EQ(GamePrefs::GetInt("Level" + n + "Time"), 2000 + level) << level;
            EXPECT_EQ(log_.Count("scaning table level " + n), 1);
        }
    }
    EXPECT_EQ(log_.Count("scaning table level 6"), 0);
    for (int level = 1; level <= 8; ++level)
        EXPECT_EQ(GamePrefs::GetString("Level" + std::to_string(level) + "Unlocked"), "unlocked");
    EXPECT_EQ(GamePrefs::GetInt("Level7Stars"), 3);
    for (int ball : {3, 7, 12, 4})
        EXPECT_EQ(GamePrefs::GetInt("ball" + std::to_string(ball) + "Unlocked"), ball == 4 ? 0 : 1)
            << ball;
    // Untouched by the download: the total, the ball list text and the cloud's own values.
    EXPECT_EQ(GamePrefs::GetInt("totalUnlockedLevels"), 8);
    EXPECT_EQ(GamePrefs::GetString("unlockedBalls"), "4.");
    EXPECT_EQ(Cloud("unlockedLevels"), "6");
    EXPECT_EQ(GamePrefs::GetString("fbFirstLoginDone"), "true");

    // The reload: "end" on the scene's transition, then the menu after 1.5 s.
    EXPECT_TRUE(log_.Contains("closing loading anim"));
    ASSERT_TRUE(RunUntil([&] { return engine_->world().activeSceneName() == "Start"; }));
    EXPECT_NE(AwsManager::instance.get(), nullptr);  // the manager survives the reload
}

// "3.2.3" has no final point, so only two tokens; with two levels no scan is sent, and the
// download itself closes the window and reloads.
TEST_F(Account, AStarsTextWithoutItsLastPointSetsOnlyTheLevelsBeforeIt) {
    SeedCloud({{"unlockedLevels", "2"}, {"coins", "5"}, {"stars", "3.2.3"}, {"unlockedBalls", ""}});
    GamePrefs::SetInt("Level3Stars", 1);
    Leaderboard::instance->ResetCamera();  // the sign-in button's waiting window
    SignIn();
    EXPECT_EQ(GamePrefs::GetInt("Level1Stars"), 3);
    EXPECT_EQ(GamePrefs::GetInt("Level2Stars"), 2);
    EXPECT_EQ(GamePrefs::GetInt("Level3Stars"), 1);
    EXPECT_EQ(GamePrefs::GetString("Level2Unlocked"), "unlocked");
    EXPECT_EQ(log_.Count("scaning table level 2"), 0);
    EXPECT_FALSE(Leaderboard::instance->leaderboardDB->activeSelf());
    EXPECT_TRUE(RunUntil([&] { return engine_->world().activeSceneName() == "Start"; }));
}

// Another Facebook user signed in on this device before: a fresh identity, the old local copy
// dropped, and no merge (the device merged once already).
TEST_F(Account, ASecondUserOnTheDeviceGetsAFreshIdentityAndNoMerge) {
    GamePrefs::SetInt("coinCount", 70);
    SignIn();
    ASSERT_EQ(Cloud("unlockedLevels"), "1");
    ASSERT_EQ(identity_.getIdCalls, 1);

    // As if someone else had been the last to sign in here; the next login starts afresh.
    GamePrefs::SetString("facebookId", "99999");
    aws_->facebook().LogOut();
    engine_->Frame();
    facebook_.script = {"ok", "ok"};
    log_.Clear();
    Leaderboard::instance->ResetCamera();  // the sign-in button
    SignIn();
    EXPECT_EQ(log_.Count("new user detected"), 1);
    EXPECT_EQ(GamePrefs::GetString("facebookId"), FakeFacebook::kUserId);
    EXPECT_EQ(identity_.getIdCalls, 2);
    EXPECT_EQ(log_.Count("new aws player detected") + log_.Count("old aws player detected"), 0);
    // The new identity's dataset holds only what this sign-in put: the old copy was dropped.
    auto records = sync_.Locked([](FakeCognitoSync& s) {
        std::set<std::string> keys;
        for (auto& [k, r] : s.datasets["us-east-1:identity-2/playerInfo"].records)
            keys.insert(k);
        return keys;
    });
    EXPECT_EQ(records, (std::set<std::string>{"facebookEmail", "facebookId", "facebookName"}));
    EXPECT_EQ(aws_->friendsIds, (std::vector<std::string>{"20002", FakeFacebook::kUserId}));
}

// After the merge: the stored total against the cloud's unlocked levels decides what goes up.
struct UpdateCase {
    int stored;
    bool sends;
    Board level6;
};
class PlayerInfoUpdate : public Account, public testing::WithParamInterface<UpdateCase> {};

TEST_P(PlayerInfoUpdate, SendsWhatTheCloudIsMissing) {
    const UpdateCase& c = GetParam();
    {
        GamePrefs::SetString("fbFirstLoginDone", "true");
        SeedCloud({{"unlockedLevels", "5"}, {"stars", "1.1.1.1."}});
        SignIn();
        ASSERT_EQ(aws_->playerInfo->Get("unlockedLevels"), "5");
        for (int level = 1; level <= 8; ++level) {
            GamePrefs::SetInt("Level" + std::to_string(level) + "Stars", 2);
            GamePrefs::SetInt("Level" + std::to_string(level) + "Time", 1600 + level);
        }
        GamePrefs::SetInt("totalUnlockedLevels", c.stored);
        const int updates = SyncUpdates();
        aws_->UpdateAwsPlayerInfo(0, 0);
        Settle();
        EXPECT_EQ(log_.Count("update aws player info"), 1);
        EXPECT_EQ(SyncUpdates() > updates, c.sends);
        EXPECT_EQ(Cloud("unlockedLevels"), std::to_string(c.sends ? c.stored : 5));
        std::string stars = "1.1.1.1.";
        if (c.sends) {
            stars.clear();
            for (int level = 1; level < c.stored; ++level)
                stars += "2.";
        }
        EXPECT_EQ(Cloud("stars"), stars);
        // Three levels behind: the times of levels 5 to 7 go up first.
        for (int level : {5, 7})
            EXPECT_EQ(Items(level).empty(), c.stored < 8) << level;
        EXPECT_EQ(Items(6), c.level6);
        EXPECT_TRUE(Items(8).empty());
    }
}
INSTANTIATE_TEST_SUITE_P(CloudAtFive, PlayerInfoUpdate,
                         testing::Values(UpdateCase{5, false, {}}, UpdateCase{6, true, {}},
                                         UpdateCase{8, true, {{1606, {FakeFacebook::kUserId}}}}));

// Offline, an update is skipped and not queued; the next one made online carries the latest.
TEST_F(Account, UpdatesWhileOfflineAreSkippedAndTheNextOnlineOneCatchesUp) {
    GamePrefs::SetInt("coinCount", 10);
    SignIn();
    ASSERT_EQ(Cloud("coins"), "10");

    SetOnline(false);
    GamePrefs::SetInt("coinCount", 25);
    GamePrefs::SetString("unlockedBalls", "2.");
    GamePrefs::SetInt("totalUnlockedLevels", 4);
    const int updates = SyncUpdates();
    aws_->UpdateAwsCoins();
    aws_->UpdateAwsBallsAndCoins();
    aws_->UpdateAwsPlayerInfo(0, 0);
    Settle();
    EXPECT_EQ(SyncUpdates(), updates);
    EXPECT_EQ(Cloud("coins"), "10");
    EXPECT_EQ(log_.Count("update aws coins"), 1);
    EXPECT_EQ(log_.Count("update aws balls and coins"), 1);

    SetOnline(true);
    GamePrefs::SetInt("coinCount", 30);
    aws_->UpdateAwsBallsAndCoins();
    Settle();
    EXPECT_EQ(Cloud("coins"), "30");
    EXPECT_EQ(Cloud("unlockedBalls"), "2.");
    GamePrefs::SetInt("coinCount", 31);
    aws_->UpdateAwsCoins();
    Settle();
    EXPECT_EQ(Cloud("coins"), "31");
}

// The version item decides the menu's update prompt; a failed check is asked again at the next
// synchronisation.
TEST_F(Account, TheVersionCheckShowsTheMenusUpdatePrompt) {
    ASSERT_TRUE(engine_->world().LoadSceneNow("Start"));
    MainMenu* menu = engine_->world().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->updateG);
    menu->updateG->SetActive(false);
    PutItem({{"Level", {{"S", "0"}}}, {"Time", {{"N", "0"}}}, {"Version", {{"S", "99.0"}}}});
    SignIn();
    EXPECT_GE(log_.Count("version not equal"), 1);  // a second check may follow the upload's sync
    EXPECT_TRUE(menu->updateG->activeSelf());
    EXPECT_TRUE(aws_->updateCheck);
}

// The player's way: the menu's Facebook button, the code panel, the code entered elsewhere, and
// the waiting window gone once the device's progress is in the cloud.
TEST_F(Account, SigningInFromTheMenuShowsTheCodeAndEndsWithTheWindowClosed) {
    ASSERT_TRUE(engine_->world().LoadSceneNow("Start"));
    engine_->Frames(2);
    MainMenu* menu = engine_->world().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->facebookButton && menu->facebookButton->activeInHierarchy());
    menutest::TapObject(*engine_, menu->facebookButton.get());
    Leaderboard* board = Leaderboard::instance.get();
    ASSERT_TRUE(RunUntil([&] { return board->loginCodePanel->activeInHierarchy(); }));
    EXPECT_TRUE(board->leaderboardDB->activeSelf());
    EXPECT_FALSE(menu->facebookButton->activeSelf());
    EXPECT_EQ(engine_->world().timeScale(), 1.f);  // the code shows in the game: play goes on

    now_ += 5s;
    ASSERT_TRUE(RunUntil([&] { return log_.Contains("first update new aws player"); }));
    Settle();
    EXPECT_TRUE(aws_->fbConnected);
    EXPECT_EQ(engine_->world().timeScale(), 1.f);
    EXPECT_FALSE(board->loginCodePanel->activeInHierarchy());
    EXPECT_FALSE(board->leaderboardDB->activeSelf());
    EXPECT_EQ(Cloud("unlockedLevels"), "1");
}

TEST_F(Account, FailuresEndTheChainWithTheirLine) {
    // A build without a Facebook application: the social client cannot start.
    Settings::Get().Set("facebook.app_id", std::string());
    Leaderboard::instance->ResetCamera();
    aws_->InitializeFb();
    EXPECT_EQ(log_.Count("Failed to Initialize the Facebook SDK"), 1);
    // The player is told why nothing follows, and the message takes the window down.
    Leaderboard* board = Leaderboard::instance.get();
    ASSERT_TRUE(board->internetMessage->activeSelf());
    EXPECT_EQ(board->internetMessage->GetComponent<InternetMessage>()->text->text,
              Leaderboard::kNoSignInText);
    engine_->Frames(3 * 60);
    EXPECT_FALSE(board->leaderboardDB->activeSelf());
    EXPECT_FALSE(board->internetMessage->activeSelf());
    EXPECT_EQ(facebook_.Codes(), 0);
    Settings::Get().Set("facebook.app_id", std::string(FakeFacebook::kAppId));

    // The player declines: signed out, and the waiting window goes away.
    facebook_.script = {"declined", "ok"};  // one answer per status poll
    Leaderboard::instance->ResetCamera();
    aws_->InitializeFb();
    ASSERT_TRUE(RunUntil([&] { return aws_->facebook().PendingCode().has_value(); }));
    now_ += 5s;
    ASSERT_TRUE(RunUntil([&] { return log_.Contains("User cancelled login"); }));
    EXPECT_FALSE(aws_->fbConnected);
    EXPECT_FALSE(Leaderboard::instance->leaderboardDB->activeSelf());
    EXPECT_EQ(identity_.getIdCalls, 0);

    // The friends' list and the cloud fail: their lines, the friends stay as they were, the
    // device's progress is untouched and the merge waits for a synchronisation that works.
    // The menu's own call at its next start asks nothing; a sign-in button asks again.
    const int codes = facebook_.Codes();
    aws_->InitializeFb();
    Settle();
    EXPECT_EQ(facebook_.Codes(), codes);
    Leaderboard::instance->ResetCamera();

    facebook_.friendsFail = true;
    Settings::Get().Set("aws.cognito_sync_url", std::string("http://127.0.0.1:9"));
    log_.Clear();
    aws_->InitializeFb();
    ASSERT_TRUE(RunUntil([&] { return aws_->facebook().PendingCode().has_value(); }));
    now_ += 5s;
    ASSERT_TRUE(RunUntil([&] { return log_.Contains("Sync failed for dataset : playerInfo"); }))
        << testing::PrintToString(log_.Lines());
    Settle();
    EXPECT_EQ(log_.Count("error retriviing facebook friends"), 1);
    EXPECT_TRUE(aws_->friendsIds.empty());
    EXPECT_TRUE(aws_->fbConnected);
    EXPECT_NE(GamePrefs::GetString("fbFirstLoginDone"), "true");
    EXPECT_EQ(log_.Count("checking Game Version"), 0);
}

}  // namespace
}  // namespace zv
