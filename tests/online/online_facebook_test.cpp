// The Facebook client against a loopback Graph API: the device login's polling and its endings,
// Graph GETs, app activation and the request dialog.
#include <gtest/gtest.h>

#include "FakeServices.h"
#include "engine/app/Settings.h"
#include "engine/net/HttpClient.h"
#include "platform/social/FacebookSdk.h"

namespace zv {
namespace {

using namespace testing_online;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Two clocks are at work: the login's timing follows now_, which moves only when a test says so,
// while the HTTP exchange with fake_ takes real time. Tests can thus check poll times to the
// second without waiting for them.
class Facebook : public testing::Test {
  protected:
    void SetUp() override {
        // Settings are shared by the whole process, so they are cleared before and after each
        // test. The keys are set before Init, which depends on them.
        Settings::Get().Reset();
        Settings::Get().Set("facebook.app_id", std::string(FakeFacebook::kAppId));
        Settings::Get().Set("facebook.client_token", std::string(FakeFacebook::kClientToken));
        Settings::Get().Set("facebook.graph_url", fake_.Url());
        sdk_.SetClock([this] { return now_; });
        // Records the address and reports success, so no real browser opens.
        sdk_.SetBrowserOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        sdk_.SetCodeHandler([this](const FacebookDeviceCode& c) { shown_.push_back(c); });
        sdk_.Init([this] { inits_++; }, [this](bool shown) { hides_.push_back(shown); });
    }
    void TearDown() override { Settings::Get().Reset(); }

    // Lets every request in flight finish and its callback run.
    void Settle() {
        // Uses the steady clock because now_ stands still here. The 10 s limit keeps a stuck
        // request from hanging the test.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // At least one pass always runs. Callbacks run before Pending() is tested, so a request
        // sent by a callback keeps the loop going and chains of requests finish too.
        do {
            http_.Step();
            sdk_.Step();
            std::this_thread::sleep_for(1ms);
        } while (http_.Pending() > 0 && std::chrono::steady_clock::now() < deadline);
    }
    // Moves the clock on and runs what became due.
    void Advance(std::chrono::seconds s) {
        now_ += s;
        // Starts the poll that has become due at the new time, and Settle then collects its
        // answer.
        sdk_.Step();
        Settle();
    }
    // Returns with the code handed out but no poll made, since the login's clock has not moved
    // yet.
    void StartLogin() {
        sdk_.LogInWithReadPermissions(
            {"public_profile", "email", "user_friends"},
            [this](const FacebookLoginResult& r) { results_.push_back(r); });
        Settle();
    }
    // The 5 s step reaches the first poll, which the script answers with a token. The ASSERT
    // leaves only this helper, so the calling test carries on even if the login failed.
    void LogIn() {
        fake_.script = {"ok"};
        StartLogin();
        Advance(5s);
        ASSERT_TRUE(sdk_.IsLoggedIn());
    }

    FakeFacebook fake_;
    HttpClient http_;
    FacebookSdk sdk_;
    // A fixed start lets tests compare expiry times exactly.
    Clock::time_point now_ = Clock::time_point(1'800'000'000s);
    int inits_ = 0;
    std::vector<bool> hides_;
    std::vector<std::string> opened_;
    std::vector<FacebookDeviceCode> shown_;
    std::vector<FacebookLoginResult> results_;
};

TEST_F(Facebook, InitNeedsAppIdAndClientToken) {
    EXPECT_EQ(inits_, 1);
    EXPECT_TRUE(sdk_.IsInitialized());
    Settings::Get().Set("facebook.client_token", std::string());
    // A second SDK is needed because the fixture's one was initialised with the token in place.
    // The callback runs although initialisation did not succeed, so it only says that Init is over
    // and callers must ask IsInitialized().
    FacebookSdk bare;
    bool called = false;
    bare.Init([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(bare.IsInitialized());
}

TEST_F(Facebook, DeviceLoginPollsAtTheIntervalAndSlowsDownWhenTold) {
    // With a 5 s interval the polls fall at 5, 10 and 20 s: "slow_down" adds 5 s, so the third
    // comes 10 s after the second. The steps below stop one second short, at 4 s and 19 s, to
    // catch an early poll.
    fake_.script = {"pending", "slow_down", "ok"};
    StartLogin();
    EXPECT_EQ(fake_.scope, "public_profile,email,user_friends");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].userCode, "ABCD1");
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "https://www.facebook.com/device?user_code=ABCD1");
    EXPECT_TRUE(hides_.empty()) << "the code shows in the game: nothing hides it";
    ASSERT_TRUE(sdk_.PendingCode());

    Advance(4s);
    EXPECT_EQ(fake_.Polls(), 0) << "polled before the interval";
    Advance(1s);
    EXPECT_EQ(fake_.Polls(), 1);  // pending
    Advance(5s);
    EXPECT_EQ(fake_.Polls(), 2);  // slow down: the next poll waits 5 s longer
    Advance(9s);
    EXPECT_EQ(fake_.Polls(), 2);
    EXPECT_FALSE(sdk_.IsLoggedIn());
    Advance(1s);
    EXPECT_EQ(fake_.Polls(), 3);

    ASSERT_EQ(results_.size(), 1u);
    EXPECT_FALSE(results_[0].cancelled);
    EXPECT_TRUE(results_[0].error.empty());
    ASSERT_TRUE(sdk_.IsLoggedIn());
    auto token = sdk_.CurrentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->tokenString, FakeFacebook::kUserToken);
    EXPECT_EQ(token->userId, FakeFacebook::kUserId);
    // The lifetime counts from the moment the answer is read, and now_ has not moved since that
    // poll.
    EXPECT_EQ(token->expirationTime, now_ + 5183944s);
    // The token lists what was granted, not what was asked for: user_friends was requested and is
    // absent.
    EXPECT_EQ(token->permissions, (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_TRUE(hides_.empty());
    EXPECT_FALSE(sdk_.LoginInProgress());

    // The token stops counting once it expires.
    now_ = token->expirationTime;
    // The expiry moment itself already counts as expired.
    EXPECT_FALSE(sdk_.IsLoggedIn());
}

TEST_F(Facebook, DeviceLoginEndingsWithoutAToken) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        int codes;  // codes handed to the player
        int polls;
    };
    // A refusal ends the login with its first code. An expired code is replaced once, with a new
    // code and the browser opened again, and a second expiry ends the login.
    for (const Case& c : std::vector<Case>{
             {"declined", {"pending", "declined"}, 1, 2},
             {"expired twice", {"expired", "expired"}, 2, 2},
         }) {
        SCOPED_TRACE(c.name);
        // Each case has its own server and SDK so that the counts start from zero. The server's
        // address must be in Settings before Init, and the fixture's http_ still carries the
        // requests.
        FakeFacebook fake;
        fake.script = c.script;
        Settings::Get().Set("facebook.graph_url", fake.Url());
        FacebookSdk sdk;
        sdk.SetClock([this] { return now_; });
        std::vector<std::string> opened;
        sdk.SetBrowserOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        std::vector<bool> hides;
        sdk.Init(nullptr, [&](bool shown) { hides.push_back(shown); });
        std::vector<FacebookLoginResult> results;
        sdk.LogInWithReadPermissions({"public_profile"},
                                     [&](const FacebookLoginResult& r) { results.push_back(r); });
        // Moves on one second at a time so that each poll happens when it falls due, including
        // those for a replacement code. The bound of 40 turns an endless login into a failed size
        // check below.
        for (int i = 0; i < 40 && results.empty(); ++i) {
            now_ += 1s;
            sdk.Step();
            auto deadline = std::chrono::steady_clock::now() + 10s;
            do {
                http_.Step();
                std::this_thread::sleep_for(1ms);
            } while (http_.Pending() > 0 && std::chrono::steady_clock::now() < deadline);
        }
        ASSERT_EQ(results.size(), 1u);
        // Both endings are reported as cancelled, so the caller gets exactly one result and no
        // token.
        EXPECT_TRUE(results[0].cancelled);
        EXPECT_FALSE(sdk.IsLoggedIn());
        EXPECT_FALSE(sdk.CurrentAccessToken());
        EXPECT_EQ(fake.Codes(), c.codes);
        EXPECT_EQ(static_cast<int>(opened.size()), c.codes);
        EXPECT_EQ(fake.Polls(), c.polls);
        EXPECT_TRUE(hides.empty());
    }
}

TEST_F(Facebook, CancellingALoginDropsLateAnswers) {
    fake_.script = {"ok"};
    StartLogin();
    // The callback runs inside CancelLogin: the result is checked with no step in between.
    sdk_.CancelLogin();
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_TRUE(results_[0].cancelled);
    // Goes past the 5 s mark where the first poll would have been due. The script would have
    // granted a token, so a poll that slipped through would log the player in.
    Advance(10s);
    EXPECT_EQ(fake_.Polls(), 0);
    EXPECT_FALSE(sdk_.IsLoggedIn());
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(Facebook, GraphGetAnswersWithResultOrError) {
    FacebookGraphResult before;
    // Without a token the answer comes at once, before Api returns, so nothing needs settling.
    sdk_.Api("/me?fields=name,email", [&](const FacebookGraphResult& r) { before = r; });
    EXPECT_EQ(before.error, "not logged in");

    LogIn();
    // Optionals tell a callback that never ran from one that brought an empty result. Both
    // requests are then in flight together and must each reach their own callback.
    std::optional<FacebookGraphResult> me, friends;
    sdk_.Api("/me?fields=name,email", [&](const FacebookGraphResult& r) { me = r; });
    fake_.friendsFail = true;
    sdk_.Api("/me/friends", [&](const FacebookGraphResult& r) { friends = r; });
    Settle();

    ASSERT_TRUE(me);
    EXPECT_EQ(me->error, "");
    EXPECT_EQ(me->resultDictionary.value("name", ""), "Ann Example");
    EXPECT_EQ(me->resultDictionary.value("email", ""), "ann@example.com");
    EXPECT_EQ(nlohmann::json::parse(me->rawResult), me->resultDictionary);
    EXPECT_EQ(fake_.fields.back(), "name,email");

    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->error, "(#100) Missing permission user_friends");
    EXPECT_TRUE(friends->resultDictionary.empty());
    // The raw body is kept on failure too, so details left out of the short error can still be
    // read.
    EXPECT_NE(friends->rawResult.find("OAuthException"), std::string::npos);
}

TEST(FacebookGraph, AnswersThatAreNotResults) {
    struct Case {
        long status;
        std::string body, transport, error;
    };
    // A transport failure gets the "network: " prefix. The array [1,2] is valid JSON but is still
    // refused, because a result must be an object. An error object without a message falls back to
    // the HTTP status.
    for (const Case& c : std::vector<Case>{
             {0, "", "timeout", "network: timeout"},
             {500, "<html>", "", "Graph answered HTTP 500 with a body that is not a JSON object"},
             {200, "[1,2]", "", "Graph answered HTTP 200 with a body that is not a JSON object"},
             {400, R"({"error":{"code":190}})", "", "Graph error (HTTP 400)"},
         }) {
        FacebookGraphResult r = FacebookSdk::ParseGraphAnswer(c.status, c.body, c.transport);
        EXPECT_EQ(r.error, c.error) << c.body;
        EXPECT_TRUE(r.resultDictionary.empty());
    }
}

TEST_F(Facebook, ActivationEventAndRequestDialog) {
    // Works without a login: no token has been obtained in this test.
    sdk_.ActivateApp();
    Settle();
    ASSERT_EQ(fake_.activations.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(fake_.activations[0]),
              nlohmann::json::parse(R"([{"_eventName":"fb_mobile_activate_app"}])"));

    // The dialog goes through the browser opener rather than an HTTP request, so its address is
    // recorded by the time the call returns.
    ASSERT_TRUE(sdk_.AppRequest("Come and play", {"20002", "20003"}));
    ASSERT_EQ(opened_.size(), 1u);
    // rfind from position 0 gives 0 only when the address starts with this text. Spaces in the
    // message become %20.
    EXPECT_EQ(opened_[0].rfind("https://www.facebook.com/dialog/apprequests?app_id=4242&message="
                               "Come%20and%20play&",
                               0),
              0u)
        << opened_[0];
    // The recipients are joined with a comma, itself encoded as %2C, so both ids stay in one
    // parameter.
    EXPECT_NE(opened_[0].find("&to=20002%2C20003"), std::string::npos);
}

}  // namespace
}  // namespace zv
