// The Facebook client's device login on made-up Graph answers: the code, the status polls, the
// profile, then a Graph request of the game's (friends, a picture's address). Whatever comes,
// nothing throws, nothing overflows, and a token is only held with a digit user id.
#include <chrono>
#include <cstdlib>

#include "FuzzAnswer.h"
#include "engine/app/Settings.h"
#include "platform/social/FacebookSdk.h"

using namespace zv;
using namespace zv::fuzz;

namespace {

// An input picks the network's replies, with Good supplying the well-formed ones, and a fresh
// client then logs in against them. The loop alternates between settling the network and moving a
// hand-held clock before each Step, and two Graph requests follow if a token was gained. The
// replies must be set before the client starts. kGraph is both the configured base address and the
// prefix that Good cuts off, so both uses must agree.
constexpr const char* kGraph = "http://graph.invalid";

HttpClient::StandInAnswer Good(const HttpRequestOptions& o) {
    const std::string path = o.url.substr(std::string(kGraph).size());
    // The longer path has to be tested first: "/device/login_status" also starts with
    // "/device/login", just as "/me/friends" below also starts with "/me".
    if (path.starts_with("/device/login_status"))
        return Json(R"({"access_token":"EAAfbUserToken123","expires_in":5183944})");
    if (path.starts_with("/device/login"))
        return Json(R"({"code":"device-secret-1","user_code":"ABCD1",)"
                    R"("verification_uri":"https://www.facebook.com/device",)"
                    R"("expires_in":420,"interval":5})");
    if (path.starts_with("/me/friends")) return Json(R"({"data":[{"name":"Bo","id":"20002"}]})");
    if (path.starts_with("/me"))
        return Json(R"({"id":"10001","name":"Ann","permissions":{"data":[)"
                    R"({"permission":"public_profile","status":"granted"}]}})");
    return Json(R"({"data":{"height":128,"width":128,"url":"http://pic.invalid/1.png"}})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StandInNetwork& net = StandInNetwork::Get();
    // The settings are a singleton, so the static initialiser fills them once per process and
    // later inputs reuse them.
    static const bool settings = [] {
        Settings& s = Settings::Get();
        s.Set("facebook.app_id", std::string("4242"));
        s.Set("facebook.client_token", std::string("client-secret-ct"));
        s.Set("facebook.graph_url", std::string(kGraph));
        return true;
    }();
    (void)settings;
    net.Answer(ReadFuzzAnswer(data, size, "Retry-After"), 6, Good);

    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    FacebookSdk fb;
    // The clock captures now by reference, so advancing the variable in the loop is what moves the
    // client's time.
    fb.SetClock([&now] { return now; });
    fb.SetBrowserOpener([](const std::string&) { return true; });
    fb.SetCodeHandler([](const FacebookDeviceCode& code) {
        if (code.interval < 1 || code.expiresIn < 1) std::abort();
    });
    fb.Init(nullptr);
    fb.LogInWithReadPermissions({"public_profile"}, [](const FacebookLoginResult&) {});
    for (int round = 0; round < 4; ++round) {
        net.Settle();
        // One step of 700 s exceeds both the 5 s interval and the 420 s lifetime in Good's device
        // code.
        now += std::chrono::seconds(700);
        fb.Step();
    }
    net.Settle();
    if (auto token = fb.CurrentAccessToken()) {
        if (!FacebookSdk::IsUserId(token->userId)) std::abort();
        fb.Api("/me/friends", [](const FacebookGraphResult& r) {
            JsonFields answer(r.resultDictionary, "Facebook friends");
            for (const JsonFields& f : answer.Objects("data"))
                if (auto id = FacebookSdk::ReadUserId(f, "id", JsonFields::Required))
                    if (!FacebookSdk::IsUserId(*id)) std::abort();
        });
        fb.Api("/20002/picture?type=square&redirect=false", [](const FacebookGraphResult& r) {
            JsonFields(r.resultDictionary, "Facebook picture").Object("data").String("url");
        });
        net.Settle();
    }
    // This is also reached when no token came.
    fb.CancelLogin();
    return 0;
}
