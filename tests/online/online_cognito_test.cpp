// Cognito Identity credentials and Cognito Sync datasets against loopback stand-ins that check
// every signature; and that no secret reaches the log, prefs.db or the dataset store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeServices.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "platform/aws/CognitoCredentials.h"
#include "platform/aws/CognitoDataset.h"
#include "platform/aws/CognitoSyncClient.h"
#include "platform/social/FacebookSdk.h"

namespace zv {
namespace {

using namespace testing_online;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

constexpr const char* kPool = "us-east-1:aaaa-bbbb";
constexpr const char* kFbToken = "EAAfbUserToken123";

// Drives the client by hand until nothing is pending, and at least once even when it starts idle.
// The deadline is real time, so moving a test's own clock never shortens it. A timeout returns
// without a failure, so the caller has to check its result.
void Settle(HttpClient& http) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        http.Step();
        std::this_thread::sleep_for(1ms);
    } while (http.Pending() > 0 && std::chrono::steady_clock::now() < deadline);
}

// Fixture for the credentials alone, with the time under the test's control. Moving `now_` is
// enough to reach an expiry. The member order matters: `creds_` needs the URL of `identity_`, and
// `expiry_` is computed from `now_`.
class CognitoIdentity : public testing::Test {
  protected:
    void SetUp() override {
        identity_.expiration = std::chrono::duration<double>(expiry_.time_since_epoch()).count();
        creds_.SetClock([this] { return now_; });
        creds_.AddLogin(CognitoCredentials::kFacebookProvider, kFbToken);
    }
    // Turns the callback into a return value: the answer lands in `out` either during the call or
    // while Settle steps the client. If the callback never runs, the message still reads "no
    // answer", which the tests print when `ok` is false.
    CognitoCredentialsResult Get() {
        CognitoCredentialsResult out;
        out.message = "no answer";
        creds_.GetCredentials([&](const CognitoCredentialsResult& r) { out = r; });
        Settle(http_);
        return out;
    }

    FakeCognitoIdentity identity_;
    HttpClient http_;
    CognitoCredentials creds_{kPool, "us-east-1", identity_.Url()};
    Clock::time_point now_ = Clock::now();
    // Cut to whole seconds so that the trip through a double and back compares equal: a start at
    // 100.7 s gives an expiry of 3700 s, not 3700.7 s.
    Clock::time_point expiry_ = std::chrono::time_point_cast<std::chrono::seconds>(now_) + 3600s;
};

TEST_F(CognitoIdentity, GetIdThenCredentialsForTheFacebookLogin) {
    CognitoCredentialsResult r = Get();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.identityId, "us-east-1:identity-1");
    EXPECT_EQ(creds_.IdentityId(), "us-east-1:identity-1");
    EXPECT_EQ(r.credentials.accessKeyId, "AKID1");
    EXPECT_EQ(r.credentials.secretKey, "SECRET1");
    EXPECT_EQ(r.credentials.sessionToken, "SESSION1");
    EXPECT_EQ(creds_.Expiration(), expiry_);
    EXPECT_EQ(identity_.signedCalls, 0) << "these are public calls";

    // Callers that ask at once share one fetch; later ones get the held credentials.
    int answers = 0;
    // The first Get made one call of each kind. Clearing forces a second of each, which both
    // callers below share, and the Get after them adds none; hence 2 and 2 at the end.
    creds_.ClearIdentityCache();
    creds_.GetCredentials([&](auto& a) { answers += a.ok; });
    creds_.GetCredentials([&](auto& a) { answers += a.ok; });
    Settle(http_);
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(Get().ok);
    EXPECT_EQ(identity_.getIdCalls, 2);
    EXPECT_EQ(identity_.credentialCalls, 2);
}

TEST_F(CognitoIdentity, AForgottenIdentityIsAskedForAgain) {
    ASSERT_TRUE(Get().ok);
    creds_.ClearIdentityCache();
    EXPECT_EQ(creds_.IdentityId(), "");
    EXPECT_FALSE(creds_.HasFreshCredentials());
    CognitoCredentialsResult r = Get();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.identityId, "us-east-1:identity-2");
    EXPECT_EQ(r.credentials.accessKeyId, "AKID2");
    EXPECT_EQ(identity_.getIdCalls, 2);
}

TEST_F(CognitoIdentity, CredentialsAreRefreshedBeforeTheyExpire) {
    ASSERT_TRUE(Get().ok);
    now_ = expiry_ - CognitoCredentials::kRefreshMargin - 1s;
    EXPECT_EQ(Get().credentials.accessKeyId, "AKID1");
    EXPECT_EQ(identity_.credentialCalls, 1);

    // The limit itself counts as due: with exactly the margin left, new credentials are fetched.
    // Only that step is repeated, under the identity already known.
    now_ = expiry_ - CognitoCredentials::kRefreshMargin;
    CognitoCredentialsResult r = Get();
    EXPECT_EQ(r.credentials.accessKeyId, "AKID2");
    EXPECT_EQ(identity_.credentialCalls, 2);
    EXPECT_EQ(identity_.getIdCalls, 1) << "the identity is kept";
}

TEST_F(CognitoIdentity, ARefusedLoginIsAFailure) {
    // The same provider again replaces the token given in SetUp, so this request carries only the
    // bad one.
    creds_.AddLogin(CognitoCredentials::kFacebookProvider, "some-other-token");
    CognitoCredentialsResult r = Get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "NotAuthorizedException");
    EXPECT_EQ(r.message, "Invalid login token. Couldn't verify signed token.");
    EXPECT_TRUE(r.credentials.empty());
}

class CognitoSync : public testing::Test {
  protected:
    void SetUp() override {
        identity_.expiration = FakeCognitoSync::Now() + 3600;
        creds_.AddLogin(CognitoCredentials::kFacebookProvider, kFbToken);
        // The handlers stay registered for all later synchronisations, so the counters add up over
        // a test unless it resets them.
        dataset_.AddSyncSuccessHandler([this](CognitoDataset& d) {
            EXPECT_EQ(&d, &dataset_);
            ++successes_;
        });
        dataset_.AddSyncFailureHandler(
            [this](CognitoDataset&, const std::string& e) { failures_.push_back(e); });
    }
    void TearDown() override {
        EXPECT_EQ(sync_.Locked([](auto& s) { return s.badSignatures; }), 0);
    }
    // Waits on the dataset and not on the client's pending count, because one synchronisation is a
    // chain of requests: credentials, list pages, then perhaps a push. A failed assertion in here
    // ends only this helper; the test body goes on.
    void Sync() {
        dataset_.Synchronize();
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (dataset_.Synchronizing() && std::chrono::steady_clock::now() < deadline) {
            http_.Step();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(dataset_.Synchronizing());
    }
    // The identity's copy of "playerInfo" on the stand-in (the identity is made by the first
    // sync).
    static std::string Remote() { return "us-east-1:identity-1/playerInfo"; }
    FakeCognitoSync::Rec RemoteRecord(const std::string& key) {
        return sync_.Locked([&](auto& s) { return s.datasets[Remote()].records[key]; });
    }

    FakeCognitoIdentity identity_;
    FakeCognitoSync sync_{identity_};
    HttpClient http_;
    CognitoCredentials creds_{kPool, "us-east-1", identity_.Url()};
    CognitoSyncClient client_{creds_, "us-east-1", sync_.Url(), ":memory:"};
    CognitoDataset& dataset_ = client_.OpenOrCreateDataset("playerInfo");
    int successes_ = 0;
    std::vector<std::string> failures_;
};

// With nothing on either side, one list request settles it: success is still reported, and no push
// is made.
TEST_F(CognitoSync, FirstSyncOfAnEmptyDataset) {
    Sync();
    EXPECT_EQ(successes_, 1);
    EXPECT_TRUE(failures_.empty());
    EXPECT_EQ(dataset_.Metadata().lastSyncCount, 0);
    EXPECT_EQ(dataset_.Metadata().recordCount, 0);
    EXPECT_EQ(sync_.Locked([](auto& s) { return s.lists; }), 1);
    EXPECT_EQ(sync_.Locked([](auto& s) { return s.updates; }), 0) << "nothing to push";
    EXPECT_EQ(&client_.OpenOrCreateDataset("playerInfo"), &dataset_);
}

TEST_F(CognitoSync, RemoteRecordsArriveOverSeveralPages) {
    // Five records at two a page come as 2, 2 and 1, so the first synchronisation needs three list
    // requests.
    sync_.Locked([](auto& s) { return s.pageSize = 2; });
    for (int i = 0; i < 5; ++i)
        sync_.Seed(Remote(), "level" + std::to_string(i), std::to_string(i * 10),
                   FakeCognitoSync::Now() - 60);
    // A second request while the first runs is served after it.
    dataset_.Synchronize();
    // Sync asks again while the first request is still running, then waits for both. Each reports
    // its own success, hence 2.
    Sync();
    EXPECT_EQ(successes_, 2);
    EXPECT_EQ(sync_.Locked([](auto& s) { return s.lists; }), 4) << "three pages, then one";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dataset_.Get("level" + std::to_string(i)), std::to_string(i * 10));
    // Each seeded record raises the dataset's sync count by one, so five records leave it at 5.
    EXPECT_EQ(dataset_.Metadata().lastSyncCount, 5);
}

TEST_F(CognitoSync, LocalChangesArePushedAndRemoteOnesMerged) {
    double earlier = FakeCognitoSync::Now() - 600;
    sync_.Seed(Remote(), "coins", "120", earlier);
    sync_.Seed(Remote(), "stars", "3.2.", earlier);
    dataset_.Put("facebookId", "10001");
    dataset_.Put("facebookName", "Ann");
    Sync();
    // The message shows the first failure, if there is one; the test for an empty vector keeps
    // `failures_[0]` from being read when none was reported.
    ASSERT_EQ(successes_, 1) << (failures_.empty() ? "" : failures_[0]);

    EXPECT_EQ(dataset_.Get("coins"), "120");
    EXPECT_EQ(dataset_.Get("stars"), "3.2.");
    EXPECT_EQ(RemoteRecord("facebookId").value, "10001");
    EXPECT_EQ(RemoteRecord("facebookName").value, "Ann");
    for (const char* key : {"coins", "stars", "facebookId", "facebookName"}) {
        auto r = dataset_.Record(key);
        ASSERT_TRUE(r) << key;
        EXPECT_FALSE(r->modified) << key;
        EXPECT_EQ(r->syncCount, RemoteRecord(key).syncCount) << key;
    }
    // The two seeds took counts 1 and 2, and the two pushed records took 3 and 4.
    EXPECT_EQ(dataset_.Metadata().lastSyncCount, 4);
    EXPECT_EQ(dataset_.Metadata().recordCount, 4);

    // New patches carry 0 for records the service never had, the known count otherwise; a
    // removal goes out as "remove"; a value put again unchanged is not sent.
    auto patches = sync_.Locked([](auto& s) { return s.patchesSeen; });
    ASSERT_EQ(patches.size(), 1u);
    for (const auto& p : patches[0])
        EXPECT_EQ(p["SyncCount"], 0);
    dataset_.Put("coins", "120");
    dataset_.Put("coins", "150");
    dataset_.Remove("stars");
    // Readers no longer see the key, but the removal has to stay pending in the store, or the next
    // push could not carry it.
    EXPECT_EQ(dataset_.Get("stars"), std::nullopt);
    Sync();
    patches = sync_.Locked([](auto& s) { return s.patchesSeen; });
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[1].size(), 2u);
    // Looks patches up by key, so the test does not depend on their order within the push.
    for (const auto& p : patches[1]) {
        if (p["Key"] == "coins") {
            EXPECT_EQ(p["Op"], "replace");
            EXPECT_EQ(p["Value"], "150");
            // "coins" was seeded first and so has count 1. Sending that count tells the service
            // which version the change was based on.
            EXPECT_EQ(p["SyncCount"], 1);
        } else {
            EXPECT_EQ(p["Key"], "stars");
            EXPECT_EQ(p["Op"], "remove");
        }
    }
    EXPECT_EQ(RemoteRecord("coins").value, "150");
    EXPECT_EQ(RemoteRecord("stars").value, std::nullopt);
    // Two patches on top of 4: the removal takes a count of its own, just as the replacement does.
    EXPECT_EQ(dataset_.Metadata().lastSyncCount, 6);

    // A later sync asks only for what changed since.
    sync_.Seed(Remote(), "coins", "10", FakeCognitoSync::Now() + 5);
    // "coins" has no local change waiting, so the remote value is simply taken over and the number
    // of pushes stays at 2.
    Sync();
    EXPECT_EQ(dataset_.Get("coins"), "10");
    EXPECT_EQ(sync_.Locked([](auto& s) { return s.updates; }), 2);
    EXPECT_EQ(successes_, 3);
}

TEST_F(CognitoSync, AConflictKeepsTheValueWrittenLast) {
    dataset_.Put("coins", "local-older");
    dataset_.Put("stars", "local-newer");
    // Both local values were written at about this time. An hour either way puts the remote
    // "coins" clearly after its local value and the remote "stars" clearly before, however slowly
    // the test runs.
    double now = FakeCognitoSync::Now();
    sync_.Seed(Remote(), "coins", "remote-newer", now + 3600);
    sync_.Seed(Remote(), "stars", "remote-older", now - 3600);
    Sync();
    ASSERT_EQ(successes_, 1) << (failures_.empty() ? "" : failures_[0]);

    EXPECT_EQ(dataset_.Get("coins"), "remote-newer");
    EXPECT_EQ(dataset_.Get("stars"), "local-newer");
    EXPECT_EQ(RemoteRecord("coins").value, "remote-newer");
    EXPECT_EQ(RemoteRecord("stars").value, "local-newer");
    // The local winner went out over the remote record's sync count, without a conflict.
    EXPECT_EQ(sync_.Locked([](auto& s) { return s.conflicts; }), 0);
    auto patches = sync_.Locked([](auto& s) { return s.patchesSeen; });
    ASSERT_EQ(patches.size(), 1u);
    ASSERT_EQ(patches[0].size(), 1u);
    EXPECT_EQ(patches[0][0]["Key"], "stars");
    // The seeds gave "coins" count 1 and "stars" count 2. The list came before the push, so the
    // local winner is sent with the 2 it just learned; a 0 would have been a conflict.
    EXPECT_EQ(patches[0][0]["SyncCount"], 2);
    EXPECT_FALSE(dataset_.Record("coins")->modified);
    EXPECT_FALSE(dataset_.Record("stars")->modified);
}

TEST_F(CognitoSync, AWriteFromAnotherDeviceBetweenListAndPushIsRetried) {
    // Another device writes "coins" just before each of the first `writes` pushes arrives.
    struct Case {
        int writes;
        bool succeeds;
        int updates;
    };
    // With one interfering write, the first push carries 0 against a remote count of 1 and is
    // refused; after a new list the second goes through, so 2 updates. With 100, every push is
    // overtaken, and the synchronisation gives up after the fourth.
    for (const Case& c : std::vector<Case>{{1, true, 2}, {100, false, 4}}) {
        SCOPED_TRACE(c.writes);
        sync_.Locked([&](auto& s) {
            s.datasets.clear();
            s.updates = s.conflicts = 0;
            // Copied into the mutable lambda, which keeps its own countdown between pushes. With
            // 1, the first push finds 1 and writes, the second finds 0 and leaves the dataset
            // alone.
            int left = c.writes;
            s.beforeUpdate = [left](FakeCognitoSync::Dataset& d) mutable {
                if (left-- <= 0) return;
                // Written long ago on the other device's clock: the local value is newer.
                d.records["coins"] = {"other-device", ++d.syncCount, FakeCognitoSync::Now() - 3600};
            };
            return 0;
        });
        dataset_.Delete();
        successes_ = 0;
        failures_.clear();
        dataset_.Put("coins", "mine");
        Sync();
        EXPECT_EQ(sync_.Locked([](auto& s) { return s.updates; }), c.updates);
        if (c.succeeds) {
            EXPECT_EQ(successes_, 1);
            EXPECT_EQ(RemoteRecord("coins").value, "mine");
            EXPECT_FALSE(dataset_.Record("coins")->modified);
            EXPECT_EQ(dataset_.Record("coins")->syncCount, RemoteRecord("coins").syncCount);
        } else {
            EXPECT_EQ(successes_, 0);
            ASSERT_EQ(failures_.size(), 1u);
            EXPECT_NE(failures_[0].find("UpdateRecords failed"), std::string::npos);
            EXPECT_EQ(dataset_.Get("coins"), "mine") << "the local value survives";
            EXPECT_TRUE(dataset_.Record("coins")->modified);
        }
    }
}

TEST_F(CognitoSync, FailuresReachTheFailureHandlers) {
    identity_.expectedToken = "not-this-one";
    dataset_.Put("coins", "5");
    Sync();
    EXPECT_EQ(successes_, 0);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(failures_[0].find("Invalid login token"), std::string::npos) << failures_[0];
    EXPECT_TRUE(dataset_.Record("coins")->modified);
}

TEST(CognitoSyncStore, TheLocalCopyOutlivesTheClient) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-sync-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "cognito-sync.db").string();
    // Nothing here synchronises, so these addresses are never called; only the store file is under
    // test.
    CognitoCredentials creds(kPool, "us-east-1", "http://127.0.0.1:9");
    std::string device;
    {
        CognitoSyncClient client(creds, "us-east-1", "http://127.0.0.1:9", path);
        client.OpenOrCreateDataset("playerInfo").Put("coins", "7");
        // Set by hand, since without a service no synchronisation would raise the count.
        client.storage().SetLastSyncCount("playerInfo", 12);
        device = client.storage().DeviceId();
    }
    // Opened only after the block above has destroyed the first client, so everything read from
    // here on comes from the file.
    CognitoSyncClient client(creds, "us-east-1", "http://127.0.0.1:9", path);
    CognitoDataset& d = client.OpenOrCreateDataset("playerInfo");
    EXPECT_EQ(d.Get("coins"), "7");
    EXPECT_TRUE(d.Record("coins")->modified);
    EXPECT_EQ(d.Metadata().lastSyncCount, 12);
    EXPECT_EQ(client.storage().DeviceId(), device);
    // Delete clears the records and also sets the sync count back to 0, so that a later
    // synchronisation would list from the beginning.
    d.Delete();
    EXPECT_EQ(d.Get("coins"), std::nullopt);
    EXPECT_EQ(d.Metadata().lastSyncCount, 0);
    std::filesystem::remove_all(dir);
}

// The whole sign-in path with every secret in play: none of them is printed or stored.
TEST(OnlineSecrets, TokensNeverReachTheLogPrefsOrTheDatasetStore) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-secrets-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string logFile = (dir / "zorvane.log").string();
    std::string prefsFile = (dir / "prefs.db").string();
    std::string storeFile = (dir / "cognito-sync.db").string();
    Log::Capture capture;
    Log::OpenFile(logFile);
    {
        // Everything that writes or serves lives in this block, so the preferences, the store and
        // the servers are closed before the files are read below.
        Prefs prefs(prefsFile);
        FakeFacebook facebook;
        facebook.script = {"pending", "ok"};
        FakeCognitoIdentity identity;
        identity.expiration = FakeCognitoSync::Now() + 3600;
        FakeCognitoSync sync(identity);
        Settings::Get().Reset();
        Settings::Get().Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        Settings::Get().Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        Settings::Get().Set("facebook.graph_url", facebook.Url());
        Settings::Get().Set("aws.cognito_identity_url", identity.Url());
        Settings::Get().Set("aws.cognito_sync_url", sync.Url());
        Settings::Get().Set("aws.identity_pool_id", std::string(kPool));

        HttpClient http;
        FacebookSdk sdk;
        Clock::time_point now = Clock::now();
        sdk.SetClock([&] { return now; });
        sdk.SetBrowserOpener([](const std::string&) { return true; });
        sdk.Init(nullptr);
        sdk.ActivateApp();
        sdk.LogInWithReadPermissions({"public_profile", "email"}, nullptr);
        // Each round takes in the answers, moves the clock past the polling interval and lets the
        // SDK act. The script needs two polls, "pending" and then "ok"; the remaining steps leave
        // room for the code request and the last answer.
        for (int i = 0; i < 3; ++i) {
            Settle(http);
            now += 5s;
            sdk.Step();
        }
        Settle(http);
        ASSERT_TRUE(sdk.IsLoggedIn());
        sdk.Api("/me/friends", nullptr);
        sdk.Api("/nowhere", nullptr);  // a failing request logs nothing secret either
        Settle(http);

        // Reads the pool and the URL from the settings, so it has to come after they are set. The
        // client below keeps using these credentials, which therefore outlive it.
        auto creds = CognitoCredentials::FromSettings();
        creds->AddLogin(CognitoCredentials::kFacebookProvider,
                        sdk.CurrentAccessToken()->tokenString);
        CognitoSyncClient client(*creds, "us-east-1", sync.Url(), storeFile);
        CognitoDataset& d = client.OpenOrCreateDataset("playerInfo");
        // Both handlers set it, so a failed synchronisation ends the wait too, and its error text
        // is printed and searched like the rest of the log.
        bool done = false;
        d.AddSyncSuccessHandler([&](CognitoDataset& ds) {
            Log::Print("Successfully synced for dataset: " + ds.Metadata().ToString());
            done = true;
        });
        d.AddSyncFailureHandler([&](CognitoDataset&, const std::string& e) {
            Log::Print(e);
            done = true;
        });
        // The user id is not a secret. It goes into the dataset and the preferences, where finding
        // it later proves that the file searched really holds this run's data.
        d.Put("facebookId", sdk.CurrentAccessToken()->userId);
        prefs.SetString("facebookId", sdk.CurrentAccessToken()->userId);
        d.Synchronize();
        while (!done)
            Settle(http);
        // Tells success from failure, as `done` alone does not: exactly one push reached the
        // service.
        EXPECT_EQ(sync.Locked([](auto& s) { return s.updates; }), 1);
        // Commits the value set above, so that prefs.db has content to search.
        prefs.CommitFrame();
        Settings::Get().Reset();
    }
    Log::OpenFile("");

    // Reads the raw bytes, since the databases are binary; a search in a std::string does not stop
    // at zero bytes.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string log = read(logFile), prefs = read(prefsFile), store = read(storeFile);
    // These two come first because the searches below would also pass on an empty file.
    EXPECT_NE(log.find("Successfully synced"), std::string::npos) << "the log file was written";
    EXPECT_NE(prefs.find("10001"), std::string::npos) << "prefs.db was written";
    for (const char* secret :
         {kFbToken, FakeFacebook::kClientToken, "device-secret-1", "SECRET1", "SESSION1"}) {
        SCOPED_TRACE(secret);
        // The capture and the log file are separate outputs, so each is searched on its own.
        EXPECT_FALSE(capture.Contains(secret));
        EXPECT_EQ(log.find(secret), std::string::npos);
        EXPECT_EQ(prefs.find(secret), std::string::npos);
        EXPECT_EQ(store.find(secret), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zv
