// Broken and hostile answers of every service, driven through the real clients and the online
// manager's own callbacks against loopback stand-ins: each case gives one clear line naming the
// field at fault, and the game goes on (no exception reaches the frame loop, no undefined
// arithmetic, the player's progress untouched).
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeServices.h"
#include "engine/app/Engine.h"
#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/menus/MainMenu.h"
#include "game/online/AwsManager.h"
#include "game/online/Leaderboard.h"
#include "game/online/LeaderboardAnim.h"
#include "platform/social/FacebookSdk.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace testing_online;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

/// DynamoDB for the leaderboard: every read finds nothing and every write succeeds, unless a
/// test overrides an operation ("DynamoDB_20120810.Query").
class FakeDynamo : public LoopbackServer {
  public:
    FakeDynamo() {
        server_.Post("/", [](const httplib::Request&, httplib::Response& res) {
            Json(res, 200, {{"Items", nlohmann::json::array()}, {"Count", 0}});
        });
        Start();
    }
};

/// The connectivity probe's address: 200 unless overridden ("GET /probe").
class Probe : public LoopbackServer {
  public:
    Probe() {
        server_.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        Start();
    }
};

enum class Service { Facebook, Identity, Sync, Dynamo, Probe };

struct BadAnswer {
    const char* name;
    Service service;
    std::string key;  // what the stand-in answers differently (see LoopbackServer::Override)
    int status;
    std::string body;
    std::string line;  // the line that names the fault
};

class HostileAnswers : public testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        std::string tmpl = (fs::temp_directory_path() / "zv_hostile_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("ZORVANE_DATA_DIR", dir_.c_str(), 1);
        Settings& s = Settings::Get();
        s.Reset();
        s.Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        s.Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        s.Set("facebook.graph_url", facebook_.Url());
        s.Set("aws.region", std::string("us-east-1"));
        s.Set("aws.identity_pool_id", std::string("us-east-1:pool"));
        s.Set("aws.cognito_identity_url", identity_.Url());
        s.Set("aws.cognito_sync_url", sync_.Url());
        s.Set("aws.dynamodb_url", dynamo_.Url());
        s.Set("net.probe_url", probe_.Url() + "/probe");
        identity_.expiration =
            std::chrono::duration<double>(Clock::now().time_since_epoch() + 1h).count();
    }
    void TearDown() override {
        engine_.reset();
        Settings::Get().Reset();
        unsetenv("ZORVANE_DATA_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::SetQuiet(false);
    }

    // A fresh run of the game's online side: the manager and the leaderboard window.
    void StartGame() {
        aws_ = nullptr;
        engine_.reset();
        fs::remove(fs::path(dir_) / "cognito-sync.db");
        // The device login starts over: the first code, the first poll.
        facebook_.codes = 1;
        facebook_.polls = 0;
        facebook_.script = {"ok"};
        EngineOptions options;
        options.prefsPath = dir_ + "/prefs-" + std::to_string(++runs_) + ".db";
        engine_ = std::make_unique<Engine>(options);
        World& w = engine_->world();
        aws_ = w.CreateObject("AwsManager")->AddComponent<AwsManager>();
        board_ = w.CreateObject("Leaderboard")->AddComponent<Leaderboard>();
        aws_->facebook().SetClock([this] { return now_; });
        aws_->facebook().SetBrowserOpener([](const std::string&) { return true; });
        GamePrefs::SetString("Level1Unlocked", "unlocked");
        GamePrefs::SetInt("coinCount", 345);
        log_.Clear();
    }
    LoopbackServer& Of(Service s) {
        switch (s) {
            case Service::Facebook:
                return facebook_;
            case Service::Identity:
                return identity_;
            case Service::Sync:
                return sync_;
            case Service::Probe:
                return probe_;
            case Service::Dynamo:
                break;
        }
        return dynamo_;
    }
    // Frames, the sign-in's clock moving on a second every ten of them (the player enters the
    // code at once), until `done` holds or 10 s of real time went by.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame) {
            if (done()) return true;
            engine_->Frame();
            if (frame % 10 == 0) now_ += 1s;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // The sign-in runs until it ends one way or another.
    bool SignInEnded() {
        for (const char* end : {"aws sync ok!!!", "Sync failed for dataset", "User cancelled login",
                                "error retriving facebook info"})
            if (log_.Contains(end)) return true;
        return false;
    }
    // The game goes on: frames run, the progress is what it was.
    void ExpectTheGameGoesOn() {
        engine_->Frames(30);
        EXPECT_EQ(GamePrefs::GetString("Level1Unlocked"), "unlocked");
        EXPECT_EQ(GamePrefs::GetInt("coinCount"), 345);
    }
    std::string Lines() { return testing::PrintToString(log_.Lines()); }

    FakeFacebook facebook_;
    FakeCognitoIdentity identity_;
    FakeCognitoSync sync_{identity_};
    FakeDynamo dynamo_;
    Probe probe_;
    std::string dir_;
    int runs_ = 0;
    Log::Capture log_;
    std::unique_ptr<Engine> engine_;
    AwsManager* aws_ = nullptr;
    Leaderboard* board_ = nullptr;
    Clock::time_point now_ = Clock::now();
};

constexpr const char* kCode =
    R"({"code":"device-secret-1","user_code":"ABCD1","verification_uri":"https://x.example/d",)";
constexpr const char* kCredentials =
    R"({"IdentityId":"us-east-1:identity-1","Credentials":{"SecretKey":"S","SessionToken":"T",)";

// Each bad answer, in turn, in a sign-in from the start: the one line naming the field, then the
// sign-in carries on or ends as it does for any failed answer.
TEST_F(HostileAnswers, SignInAnswersGiveOneLineAndTheGameGoesOn) {
    const BadAnswer cases[] = {
        {"user code a number", Service::Facebook, "POST /device/login", 200,
         R"({"code":"x","user_code":7})",
         "Facebook device login: \"user_code\" is a number, not a string"},
        {"device code a number", Service::Facebook, "POST /device/login", 200,
         R"({"code":5,"user_code":"AB"})",
         "Facebook device login: \"code\" is a number, not a string"},
        {"address a number", Service::Facebook, "POST /device/login", 200,
         R"({"code":"x","user_code":"AB","verification_uri":5})",
         "Facebook device login: \"verification_uri\" is a number, not a string"},
        {"poll interval 1e30", Service::Facebook, "POST /device/login", 200,
         std::string(kCode) + R"("interval":1e30,"expires_in":300})",
         "Facebook device login: \"interval\" is out of range (1 to 600)"},
        {"code lifetime 1e30", Service::Facebook, "POST /device/login", 200,
         std::string(kCode) + R"("interval":5,"expires_in":1e30})",
         "Facebook device login: \"expires_in\" is out of range (1 to 86400)"},
        {"token a number", Service::Facebook, "POST /device/login_status", 200,
         R"({"access_token":12345})",
         "Facebook login status: \"access_token\" is a number, not a string"},
        {"token lifetime 1e30", Service::Facebook, "POST /device/login_status", 200,
         R"({"access_token":"EAAfbUserToken123","expires_in":1e30})",
         "Facebook login status: \"expires_in\" is out of range (0 to 315360000)"},
        {"permission status 1", Service::Facebook, "GET /me", 200,
         R"({"id":"10001","name":"Ann","permissions":{"data":[{"permission":"email","status":1}]}})",
         "Facebook profile: \"permissions.data[0].status\" is a number, not a string"},
        {"a profile id that is a path", Service::Facebook, "GET /me", 200,
         R"({"id":"me/feed?method=post&message=spam&x="})",
         "Facebook profile: \"id\" is not a Facebook user id"},
        {"identity a number", Service::Identity, "AWSCognitoIdentityService.GetId", 200,
         R"({"IdentityId":5})", "Cognito GetId: \"IdentityId\" is a number, not a string"},
        {"access key a number", Service::Identity,
         "AWSCognitoIdentityService.GetCredentialsForIdentity", 200,
         std::string(kCredentials) + R"("AccessKeyId":5,"Expiration":2000000000}})",
         "Cognito credentials: \"Credentials.AccessKeyId\" is a number, not a string"},
        {"expiry 1e300", Service::Identity, "AWSCognitoIdentityService.GetCredentialsForIdentity",
         200, std::string(kCredentials) + R"("AccessKeyId":"AK","Expiration":1e300}})",
         "Cognito credentials: \"Credentials.Expiration\" is out of range"},
        {"an AWS error of numbers", Service::Identity, "AWSCognitoIdentityService.GetId", 400,
         R"({"__type":7,"message":[1]})", "AWS error answer: \"__type\" is a number, not a string"},
        {"session token a number", Service::Sync, "GET /identitypools/", 200,
         R"({"Records":[],"SyncSessionToken":5,"DatasetSyncCount":0})",
         "Cognito Sync ListRecords: \"SyncSessionToken\" is a number, not a string"},
        {"sync counts 1e300", Service::Sync, "GET /identitypools/", 200,
         R"({"Records":[{"Key":"coins","Value":"7","SyncCount":1e300,"LastModifiedDate":1e300}],)"
         R"("DatasetSyncCount":1e300,"SyncSessionToken":"SST"})",
         "Cognito Sync ListRecords: \"Records[0].SyncCount\" is out of range"},
        {"records of numbers", Service::Sync, "GET /identitypools/", 200,
         R"({"Records":[1,2,{"Key":7}],"DatasetSyncCount":"x","SyncSessionToken":"SST"})",
         "Cognito Sync ListRecords: \"Records\" has 2 entries that are not objects, skipped"},
    };
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        Of(c.service).Override(c.key, c.status, c.body);
        aws_->InitializeFb();
        EXPECT_TRUE(RunUntil([&] { return log_.Contains(c.line); })) << Lines();
        RunUntil([&] { return SignInEnded(); }, 2s);
        // One line for each bad answer read (a poll may have read it again).
        const std::vector<std::string> lines = log_.Lines();
        const auto named = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(c.line);
        });
        EXPECT_GE(named, 1);
        EXPECT_LE(named, Of(c.service).Hits(c.key)) << Lines();
        EXPECT_FALSE(log_.Contains("the answer's handler failed")) << Lines();
        ExpectTheGameGoesOn();
        Of(c.service).ClearOverrides();
    }
}

// The leaderboard of a level opened from the menu by a player who signed in before: whatever the
// services answer, the window's waiting state ends, in the window (with its sign-in row when
// nobody is signed in) or in the no-connection message, which takes the window down. Bad
// answers give their line on the way.
TEST_F(HostileAnswers, TheLeaderboardsWaitingWindowAlwaysEnds) {
    const std::string item = R"({"Level":{"S":"5"},"Time":{"N":"1200"},"UserIds":{"SS":[)";
    const struct Case {
        const char* name;
        bool signIn;
        BadAnswer answer;  // an empty key: every service answers as it should
        bool message;      // else the window
        int globalRows;
    } cases[] = {
        {"signed out: the table has no client", false, {}, false, 0},
        {"the probe answers HTTP 500",
         false,
         {"", Service::Probe, "GET /probe", 500, "{}",
          "the connectivity probe was answered HTTP 500"},
         true,
         0},
        {"DynamoDB fails",
         true,
         {"", Service::Dynamo, "DynamoDB_20120810.Scan", 500,
          R"({"__type":"com.amazonaws#InternalServerError","message":"boom"})", "boom"},
         true,
         0},
        {"a DynamoDB error of numbers",
         true,
         {"", Service::Dynamo, "DynamoDB_20120810.Scan", 400, R"({"__type":7})",
          "DynamoDB error answer: \"__type\" is a number, not a string"},
         true,
         0},
        {"a friend's scan of numbers",
         true,
         {"", Service::Dynamo, "DynamoDB_20120810.Scan", 200, R"({"Items":[1]})",
          "leaderboard table answer: \"Items\" has 1 entry that is not an object, skipped"},
         false,
         0},
        {"an id that is a Graph path",
         true,
         {"", Service::Dynamo, "DynamoDB_20120810.Query", 200,
          R"({"Items":[)" + item + R"("me/feed?method=post&message=spam&x=","20002"]}}]})",
          "leaderboard table answer: \"Items[0].UserIds\" holds 1 id(s) that are not Facebook "
          "user ids, skipped"},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        engine_.reset();
        EngineOptions options;
        options.prefsPath = dir_ + "/prefs-" + std::to_string(++runs_) + ".db";
        engine_ = std::make_unique<Engine>(options);
        GamePrefs::SetString(Constants::FB_FIRST_LOGIN_DONE, "true");
        GamePrefs::SetString("Level1Unlocked", "unlocked");
        GamePrefs::SetInt("coinCount", 345);
        World& w = engine_->world();
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        aws_ = AwsManager::instance.get();
        board_ = Leaderboard::instance.get();
        ASSERT_TRUE(aws_ && board_);
        aws_->facebook().SetClock([this] { return now_; });
        aws_->facebook().SetBrowserOpener([](const std::string&) { return true; });
        ASSERT_TRUE(RunUntil([&] { return w.activeSceneName() == "Start"; }));
        MainMenu* menu = w.FindObjectOfType<MainMenu>();
        ASSERT_NE(menu, nullptr);
        // The menu asked a returning player to sign in again.
        ASSERT_TRUE(RunUntil([&] { return aws_->facebook().PendingCode().has_value(); }));
        if (c.signIn) {
            ASSERT_TRUE(RunUntil([&] { return log_.Contains("aws sync ok!!!"); })) << Lines();
        } else {
            aws_->facebook().CancelLogin();  // the code panel's Cancel
            board_->HideLoginCode();
        }
        RunUntil([] { return false; }, 200ms);  // what the sign-in set off
        if (!c.answer.key.empty())
            Of(c.answer.service).Override(c.answer.key, c.answer.status, c.answer.body);
        log_.Clear();

        menu->levelNumber = 5;
        menu->OpenLeaderboard();
        ASSERT_TRUE(board_->loadingAnim->activeSelf());
        auto waiting = [&] {
            return board_->leaderboardDB->activeSelf() && board_->loadingAnim->activeSelf() &&
                   !board_->leaderboardTable->activeSelf();
        };
        // Well within the probe's and one request's timeouts on loopback: the window, or the
        // message over the waiting window.
        EXPECT_TRUE(
            RunUntil([&] { return !waiting() || board_->internetMessage->activeSelf(); }, 5s))
            << Lines();
        EXPECT_EQ(board_->internetMessage->activeSelf(), c.message) << Lines();
        if (c.message) {
            // The message fades and takes the window with it: the menu can be pressed again.
            EXPECT_TRUE(RunUntil([&] { return !board_->leaderboardDB->activeSelf(); }, 10s));
        } else {
            EXPECT_TRUE(board_->leaderboardTable->activeSelf());
            auto* anim = board_->leaderboardTable->GetComponent<LeaderboardAnim>();
            EXPECT_EQ(anim->fbLoginButton->activeSelf(), !c.signIn);
            EXPECT_EQ(static_cast<int>(anim->globalPlayers.size()), c.globalRows);
        }
        if (!c.answer.key.empty()) {
            EXPECT_TRUE(log_.Contains(c.answer.line)) << Lines();
            EXPECT_GT(Of(c.answer.service).Hits(c.answer.key), 0);
        }
        RunUntil([] { return false; }, 300ms);  // the pictures' requests
        for (const std::string& q : facebook_.PictureQueries())
            EXPECT_EQ(q.find("feed"), std::string::npos) << q;
        EXPECT_FALSE(log_.Contains("the answer's handler failed")) << Lines();
        ExpectTheGameGoesOn();
        Of(c.answer.service).ClearOverrides();
    }
}

}  // namespace
}  // namespace zv
