// A returning player's sign-in: the Facebook login is kept between runs in the desktop's secret
// store (never in the preferences, a plain file or the log) and taken up again at the menu's
// start, with no code, no browser and no pause.
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/base/Constants.h"
#include "game/base/GamePrefs.h"
#include "game/online/AwsManager.h"
#include "platform/secrets/SecretStore.h"
#include "platform/social/FacebookSdk.h"

namespace zv {

namespace {

constexpr const char* kLoginKey = "facebook-login";
constexpr const char* kLoginLabel = "Zorvane: Facebook sign-in";

// Polls without blocking. The valid() test has to come first: waiting on a future with no shared
// state, as before any lookup or after get(), is undefined.
bool Ready(const std::future<std::optional<std::string>>& f) {
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

// Starts a lookup only from Idle, and only when the preferences record a finished first login, so
// other players never cause a read of the secret store. StepSavedLogin picks up the answer.
void AwsManager::SignInAgain() {
    if (again_ != Again::Idle || facebook_->IsLoggedIn() || facebook_->LoginInProgress()) return;
    if (GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) != "true") return;
    again_ = Again::Looking;
    // The store may be slow to answer: asked on its own thread, answered in a later frame.
    savedLogin_ = std::async(std::launch::async,
                             [store = SecretStore::Current()] { return store->Load(kLoginKey); });
}

// A lookup still under way does not count as signed out, since it may yet bring the login back.
bool AwsManager::SignedOutAgain() const {
    return GamePrefs::GetString(Constants::FB_FIRST_LOGIN_DONE) == "true" &&
           again_ != Again::Looking && !facebook_->IsLoggedIn();
}

void AwsManager::StepSavedLogin() {
    // Only finished tasks are dropped. Destroying a future from std::async waits for its task, so
    // erasing a running save or erase would stall the frame.
    std::erase_if(keeping_, [](std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (again_ != Again::Looking || !Ready(savedLogin_)) return;
    std::optional<std::string> saved = savedLogin_.get();
    // Set before ResumeLogin, which raises it to Resumed on success; its early returns leave Done,
    // so SignInAgain does not look again.
    again_ = Again::Done;
    if (!saved) {
        Log::Print("no kept Facebook sign-in: signed out");
        return;
    }
    ResumeLogin(*saved);
}

void AwsManager::ResumeLogin(const std::string& saved) {
    // With exceptions off, broken text parses to a discarded value, which is not an object; the
    // token then stays default-built and Resume decides on it.
    const nlohmann::json j = nlohmann::json::parse(saved, nullptr, false);
    FacebookAccessToken token;
    // The is_object() test must stay first because value() throws on other types. A missing key
    // yields null, which fails its type test.
    if (j.is_object() && j.value("token", nlohmann::json()).is_string() &&
        j.value("user", nlohmann::json()).is_string() &&
        j.value("expires", nlohmann::json()).is_number_integer()) {
        token.tokenString = j["token"].get<std::string>();
        token.userId = j["user"].get<std::string>();
        token.expirationTime = std::chrono::system_clock::time_point(
            std::chrono::seconds(j["expires"].get<long long>()));
    }
    Log::Print("initializing facebok");
    if (!facebook_->IsInitialized()) facebook_->Init(nullptr, [this](bool s) { OnHideGame(s); });
    // Tested again because Init may have failed. This return leaves the kept login in the store
    // for a later run, unlike a refused token below, which is erased.
    if (!facebook_->IsInitialized()) {
        Log::Print("Failed to Initialize the Facebook SDK");
        return;
    }
    facebook_->ActivateApp();
    if (!facebook_->Resume(std::move(token))) {
        Log::Print("the kept Facebook sign-in has run out: signed out");
        ForgetLogin();
        return;
    }
    again_ = Again::Resumed;
    AuthCallback({});
}

// Writes the three fields ResumeLogin reads. The expiry is cut to whole seconds since the epoch,
// so 1000.9 is kept as 1000.
void AwsManager::KeepLogin() {
    std::optional<FacebookAccessToken> token = facebook_->CurrentAccessToken();
    if (!token) return;
    const long long expires =
        std::chrono::duration_cast<std::chrono::seconds>(token->expirationTime.time_since_epoch())
            .count();
    std::string saved =
        nlohmann::json{{"token", token->tokenString}, {"user", token->userId}, {"expires", expires}}
            .dump();
    // The task owns its store handle and text and never touches this object. Its future is stored
    // because discarding it would make this call wait for the save.
    keeping_.push_back(
        std::async(std::launch::async, [store = SecretStore::Current(), saved = std::move(saved)] {
            if (!store->Save(kLoginKey, kLoginLabel, saved))
                Log::Print("the Facebook sign-in is not kept for the next run");
        }));
}

void AwsManager::ForgetLogin() {
    facebook_->LogOut();
    again_ = Again::Done;
    keeping_.push_back(std::async(std::launch::async,
                                  [store = SecretStore::Current()] { store->Erase(kLoginKey); }));
}

}  // namespace zv
