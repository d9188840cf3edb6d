#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonFields.h"
#include "platform/social/FacebookAccessToken.h"
#include "platform/social/FacebookDeviceCode.h"
#include "platform/social/FacebookGraphResult.h"
#include "platform/social/FacebookLoginResult.h"

namespace zv {

class HttpRequest;

/// The game's Facebook client over the Graph API. A desktop game logs in with the device flow:
/// it asks for a code, the player enters that code at the verification address (the browser is
/// opened there), and the client polls the login status at the interval the service gives until
/// the player accepts or declines or the code expires (then it asks once for a fresh code).
///
/// Every callback runs on the main thread, from HttpClient::Step or from Step(). Without an HTTP
/// client (offline) requests fail at once. The access token stays in memory.
class FacebookSdk {
  public:
    using InitCallback = std::function<void()>;
    /// Called with false while the login prompt covers the game, and with true when it is gone.
    using HideCallback = std::function<void(bool isGameShown)>;
    using LoginCallback = std::function<void(const FacebookLoginResult&)>;
    using GraphCallback = std::function<void(const FacebookGraphResult&)>;
    using CodeHandler = std::function<void(const FacebookDeviceCode&)>;
    using BrowserOpener = std::function<bool(const std::string& url)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// Error subcodes of the login status poll.
    static constexpr int kAuthorizationPending = 1349174;
    static constexpr int kSlowDown = 1349172;
    static constexpr int kCodeExpired = 1349152;
    static constexpr int kDeclined = 1349173;
    /// Extra seconds between polls after each "slow down".
    static constexpr int kSlowDownStep = 5;
    /// Codes asked for in one login (the first and one fresh one after an expiry).
    static constexpr int kMaxCodes = 2;

    FacebookSdk();
    /// Cancels what is in flight; nothing calls back afterwards.
    ~FacebookSdk();
    FacebookSdk(const FacebookSdk&) = delete;
    FacebookSdk& operator=(const FacebookSdk&) = delete;

    /// Reads the app id, client token and Graph address from the settings ("facebook.app_id",
    /// "facebook.client_token", "facebook.graph_url") and calls `onInit`. Without an app id or
    /// client token it stays uninitialised, with one log line.
    void Init(InitCallback onInit, HideCallback onHideGame = nullptr);
    bool IsInitialized() const { return initialized_; }

    /// Sends the app-activation event (an app event "fb_mobile_activate_app"); failures log
    /// one line and are otherwise ignored.
    void ActivateApp();

    /// Starts a device login asking for `permissions`. The code goes to the code handler (the
    /// game shows it) and the browser opens at the verification address. `cb` runs once when
    /// the login ends; check IsLoggedIn() there. A login already under way is cancelled first.
    void LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback cb);
    /// Ends a login under way as cancelled.
    void CancelLogin();
    /// Forgets the token.
    void LogOut();
    /// A login is active: there is a token and it has not expired.
    bool IsLoggedIn() const;
    /// The token of the active login, if any.
    std::optional<FacebookAccessToken> CurrentAccessToken() const;
    /// A login is under way (a code was asked for or is shown).
    bool LoginInProgress() const { return login_ != nullptr; }
    /// The code the player must enter, while a login waits for it.
    std::optional<FacebookDeviceCode> PendingCode() const;

    /// A Graph API GET of `path` ("/me?fields=name,email") with the access token.
    void Api(const std::string& path, GraphCallback cb);

    /// Invitations: a desktop game cannot send them itself, so this opens the browser at the
    /// request dialog ("facebook.dialog_url") with `message` and the optional recipients, where
    /// the player picks friends and sends. Returns whether the browser could be opened.
    bool AppRequest(const std::string& message, const std::vector<std::string>& to = {});

    /// Polls the login status when it is due. Call once per frame.
    void Step();

    /// Where the game shows the code (the default only logs the address, never the token).
    void SetCodeHandler(CodeHandler handler) { codeHandler_ = std::move(handler); }
    /// Replaces the browser (tests).
    void SetBrowserOpener(BrowserOpener opener) { openBrowser_ = std::move(opener); }
    /// Replaces the wall clock that paces the polls and checks expiry (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    /// The longest user id accepted.
    static constexpr size_t kMaxUserIdDigits = 32;
    /// Whether `id` is a Facebook user id: decimal digits only. Only such ids go into a Graph
    /// path; anything else could carry a path and a query of its own.
    static bool IsUserId(std::string_view id);
    /// Reads the user id `name` of an answer: digits as text, or a whole number (as some
    /// stand-ins write it). Anything else logs one line and gives nothing.
    static std::optional<std::string> ReadUserId(const JsonFields& fields, std::string_view name,
                                                 JsonFields::Need need = JsonFields::Optional);

    /// Reads a Graph answer: the error's message, a body that is not a JSON object, or the
    /// transport's failure become `error`.
    static FacebookGraphResult ParseGraphAnswer(long status, const std::string& body,
                                                const std::string& transportError);

  private:
    struct Login;
    std::chrono::system_clock::time_point Now() const;
    std::string AppToken() const;
    std::shared_ptr<HttpRequest> PostForm(const std::string& path, const std::string& form,
                                          std::function<void(const FacebookGraphResult&)> cb);
    void RequestCode();
    void Poll();
    void FetchUser(std::string token, std::chrono::system_clock::time_point expiry);
    void EndLogin(const FacebookLoginResult& result);
    void Track(std::shared_ptr<HttpRequest> request);

    bool initialized_ = false;
    std::string appId_;
    std::string clientToken_;
    std::string graphUrl_;
    std::string dialogUrl_;
    HideCallback onHideGame_;
    CodeHandler codeHandler_;
    BrowserOpener openBrowser_;
    Clock clock_;
    std::optional<FacebookAccessToken> token_;
    std::unique_ptr<Login> login_;
    std::vector<std::shared_ptr<HttpRequest>> inFlight_;
};

}  // namespace zv
