/*
 * Runs a Facebook device login as a chain of HTTP requests and makes Graph calls with the token it
 * yields. RequestCode obtains a code, Step calls Poll when one is due, Poll passes an accepted
 * token to FetchUser, and FetchUser stores it in token_ once the user's id is known. The attempt's
 * state lives in login_, and each answer first checks that its login is still the current one.
 * Failure, cancellation and success all end in EndLogin, which clears login_ before it runs the
 * caller's callback. Init has to come first, since the requests use the addresses and ids it
 * reads.
 */
#include "platform/social/FacebookSdk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/app/Browser.h"
#include "engine/app/Settings.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "platform/json/JsonFields.h"

namespace zv {

namespace {

// Puts the separator between parts only: "email" and "user_friends" with "," give
// "email,user_friends", and an empty list gives "".
std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : sep) + p;
    return out;
}

// Bounds of what the device login may ask for: a code lives minutes, polls come seconds apart,
// and a token lasts months. Anything beyond is refused (and so is no time arithmetic overflowed).
constexpr int64_t kMaxCodeSeconds = 24 * 3600;
// This bound and the 86400 seconds above both fit an int, so the casts in RequestCode lose
// nothing.
constexpr int64_t kMaxPollSeconds = 600;
constexpr int64_t kMaxTokenSeconds = int64_t{10} * 365 * 24 * 3600;
constexpr const char* kDefaultVerificationUri = "https://www.facebook.com/device";

}  // namespace

// One login attempt. Its address also serves as its identity: answers compare it with login_
// before they touch it, because the attempt may have been ended and freed meanwhile.
struct FacebookSdk::Login {
    std::vector<std::string> permissions;
    LoginCallback cb;
    // Empty until the service answers, and again while a fresh code is being asked for; Step does
    // not poll without it.
    std::optional<FacebookDeviceCode> code;
    std::string deviceCode;  // the secret half of the code pair: never logged
    int codesAsked = 0;
    // Seconds between polls: taken from each new code's answer, then raised by kSlowDownStep
    // whenever the service asks for slower polling.
    int interval = 5;
    std::chrono::system_clock::time_point nextPoll{};
    std::chrono::system_clock::time_point expiresAt{};
    // While this is set Step sends nothing, so each answer must reset it or polling would stop for
    // good.
    std::shared_ptr<HttpRequest> request;  // the one request of this login in flight
};

FacebookSdk::FacebookSdk() : openBrowser_(Browser::OpenUrl) {}

// Login callbacks hold `this`, so their requests must be cancelled before the object goes. A login
// under way is dropped without running its callback.
FacebookSdk::~FacebookSdk() {
    for (auto& r : inFlight_)
        r->Cancel();
}

std::chrono::system_clock::time_point FacebookSdk::Now() const {
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

// The app's own credential, used before there is a user token: id "12" and client token "ab" give
// "12|ab". The bar is why callers pass it through UrlEncode.
std::string FacebookSdk::AppToken() const {
    return appId_ + "|" + clientToken_;
}

// Remembers a request so that the destructor can cancel it. Finished ones are dropped on each
// call, which keeps the list from growing over a long run; null is ignored.
void FacebookSdk::Track(std::shared_ptr<HttpRequest> request) {
    std::erase_if(inFlight_, [](auto& r) { return r->done(); });
    if (request) inFlight_.push_back(std::move(request));
}

void FacebookSdk::Init(InitCallback onInit, HideCallback onHideGame) {
    const Settings& s = Settings::Get();
    appId_ = s.String("facebook.app_id");
    clientToken_ = s.String("facebook.client_token");
    graphUrl_ = s.String("facebook.graph_url");
    dialogUrl_ = s.String("facebook.dialog_url");
    // Paths are appended with their own leading slash, so a slash left here would turn "/me" into
    // "//me".
    while (!graphUrl_.empty() && graphUrl_.back() == '/')
        graphUrl_.pop_back();
    onHideGame_ = std::move(onHideGame);
    initialized_ = !appId_.empty() && !clientToken_.empty();
    if (!initialized_) Log::Print("Facebook: facebook.app_id or facebook.client_token is not set");
    // Runs even when the settings are incomplete, so `onInit` must not be taken as a sign of
    // success; IsInitialized() tells.
    if (onInit) onInit();
}

// Checks in order of precedence: a transport failure, then an "error" field whatever the HTTP
// status, then the status and the body's shape. Only an answer that passes all three fills
// resultDictionary.
FacebookGraphResult FacebookSdk::ParseGraphAnswer(long status, const std::string& body,
                                                  const std::string& transportError) {
    FacebookGraphResult result;
    // Stored before the checks because Poll needs the body of a failed answer to find its subcode.
    result.rawResult = body;
    if (!transportError.empty()) {
        result.error = "network: " + transportError;
        return result;
    }
    nlohmann::json json = JsonFields::Parse(body);
    JsonFields answer(json, "Graph API answer");
    if (answer.Has("error")) {
        const nlohmann::json& e = json["error"];
        // The field may be plain text or an object with a "message"; both are read through
        // JsonFields, which gives nothing for a value of another kind.
        if (e.is_string())
            result.error = answer.String("error").value_or("");
        else
            result.error = answer.Object("error").String("message").value_or("");
        // Callers take an empty error for success, so an error without text still needs one:
        // status 400 gives "Graph error (HTTP 400)".
        if (result.error.empty())
            result.error = "Graph error (HTTP " + std::to_string(status) + ")";
        return result;
    }
    if (status != 200 || !json.is_object()) {
        result.error = "Graph answered HTTP " + std::to_string(status) +
                       (json.is_object() ? "" : " with a body that is not a JSON object");
        return result;
    }
    // `answer` refers to `json`, so nothing may be read through it after this move.
    result.resultDictionary = std::move(json);
    return result;
}

// Sends a form and hands `cb` the parsed answer. Without a client it returns null and `cb` never
// runs, which would leave a login waiting, hence the callers' own check.
std::shared_ptr<HttpRequest> FacebookSdk::PostForm(
    const std::string& path, const std::string& form,
    std::function<void(const FacebookGraphResult&)> cb) {
    HttpClient* http = HttpClient::Current();
    if (!http) return nullptr;  // callers check for a client first
    auto request =
        http->Post(graphUrl_ + path, form, {{"Content-Type", "application/x-www-form-urlencoded"}},
                   [cb = std::move(cb)](const HttpRequest& r) {
                       cb(ParseGraphAnswer(r.status(), r.body(), r.ok() ? "" : r.error()));
                   });
    Track(request);
    return request;
}

void FacebookSdk::ActivateApp() {
    if (!initialized_) {
        Log::Print("Facebook: app activation skipped, the SDK is not initialised");
        return;
    }
    if (!HttpClient::Current()) {
        Log::Print("Facebook: app activation skipped, offline");
        return;
    }
    // The app events call wants an id for the install; a desktop game has no advertising id,
    // so it sends an anonymous one that lives as long as this client.
    static const std::string anonId = [] {
        // "XZ" and two groups of eight hex digits make 18 characters. The masks hold each group to
        // 32 bits, so it stays at eight digits where unsigned long is wider. Being static, the id
        // is built once and shared by all activations of the process.
        char id[40];
        std::snprintf(id, sizeof id, "XZ%08lx%08lx",
                      static_cast<unsigned long>(
                          std::chrono::system_clock::now().time_since_epoch().count() & 0xffffffff),
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&id) & 0xffffffff));
        return std::string(id);
    }();
    std::string form = "event=CUSTOM_APP_EVENTS&custom_events=" +
                       UrlEncode(R"([{"_eventName":"fb_mobile_activate_app"}])") +
                       "&advertiser_tracking_enabled=0&application_tracking_enabled=0&anon_id=" +
                       UrlEncode(anonId) + "&access_token=" + UrlEncode(AppToken());
    PostForm("/" + appId_ + "/activities", form, [](const FacebookGraphResult& r) {
        if (!r.error.empty()) Log::Print("Facebook: app activation failed: " + r.error);
    });
}

void FacebookSdk::LogInWithReadPermissions(std::vector<std::string> permissions, LoginCallback cb) {
    // The old login's callback hears of the cancellation before the new login exists, even if the
    // new one then fails for want of initialisation.
    if (login_) CancelLogin();
    if (!initialized_) {
        Log::Print("Facebook: login needs an initialised SDK");
        FacebookLoginResult failed;
        failed.error = "not initialised";
        if (cb) cb(failed);
        return;
    }
    login_ = std::make_unique<Login>();
    login_->permissions = std::move(permissions);
    login_->cb = std::move(cb);
    // Must precede RequestCode: offline, that ends the login at once, and EndLogin's call with
    // true has to come last.
    if (onHideGame_) onHideGame_(false);
    RequestCode();
}

// Starts the login and is also called by Poll's expiry handling for a fresh code, on the same
// Login, so permissions and callback carry over.
void FacebookSdk::RequestCode() {
    Login* login = login_.get();
    if (!HttpClient::Current()) {
        Log::Print("Facebook: device login could not start: offline");
        FacebookLoginResult failed;
        failed.error = "network: offline";
        EndLogin(failed);
        return;
    }
    ++login->codesAsked;
    // Drops the expired code, so PendingCode shows none while the new one is on its way.
    login->code.reset();
    std::string form = "access_token=" + UrlEncode(AppToken()) +
                       "&scope=" + UrlEncode(Join(login->permissions, ","));
    login->request = PostForm("/device/login", form, [this, login](const FacebookGraphResult& r) {
        // The pointer is only compared here, not followed, since the login it was taken from may
        // be gone.
        if (login_.get() != login) return;
        login->request.reset();
        JsonFields answer(r.resultDictionary, "Facebook device login");
        std::optional<std::string> deviceCode, userCode;
        // Read only on success: a failed answer has an empty dictionary, and each required field
        // would log a misleading line of its own.
        if (r.error.empty()) {
            deviceCode = answer.String("code", JsonFields::Required);
            userCode = answer.String("user_code", JsonFields::Required);
        }
        if (!r.error.empty() || !deviceCode || !userCode || deviceCode->empty() ||
            userCode->empty()) {
            std::string why = r.error.empty() ? "the answer has no code" : r.error;
            Log::Print("Facebook: device login could not start: " + why);
            FacebookLoginResult failed;
            failed.error = why;
            EndLogin(failed);
            return;
        }
        FacebookDeviceCode code;
        code.userCode = *userCode;
        code.verificationUri = answer.String("verification_uri").value_or(kDefaultVerificationUri);
        // A missing or refused value falls back too: 0 or 90000 seconds both become 420, and for
        // the interval below 0 or 601 become 5.
        code.expiresIn =
            static_cast<int>(answer.Integer("expires_in", 1, kMaxCodeSeconds).value_or(420));
        code.interval =
            static_cast<int>(answer.Integer("interval", 1, kMaxPollSeconds).value_or(5));
        login->deviceCode = *deviceCode;
        login->code = code;
        login->interval = code.interval;
        // The first poll waits a full interval, as the player has yet to enter the code.
        login->nextPoll = Now() + std::chrono::seconds(code.interval);
        login->expiresAt = Now() + std::chrono::seconds(code.expiresIn);
        // State is complete before the handler runs, so PendingCode works inside it. Afterwards
        // only the local `code` is used, because the handler may cancel the login and free
        // `login`.
        if (codeHandler_)
            codeHandler_(code);
        else
            Log::Print("Facebook: to log in, visit " + code.verificationUri + " and enter " +
                       code.userCode);
        // An address that already has a query gets "&user_code=...", another gets
        // "?user_code=...".
        std::string url = code.verificationUri +
                          (code.verificationUri.find('?') == std::string::npos ? "?" : "&") +
                          "user_code=" + UrlEncode(code.userCode);
        if (openBrowser_) openBrowser_(url);
    });
}

void FacebookSdk::Step() {
    // Nothing to do without a login, before its code has arrived, or while an answer is
    // outstanding; this keeps a login to one request at a time.
    if (!login_ || !login_->code || login_->request) return;
    if (Now() < login_->nextPoll) return;
    Poll();
}

void FacebookSdk::Poll() {
    Login* login = login_.get();
    if (!HttpClient::Current()) {
        // Being offline only postpones the poll by one interval; it does not fail the login.
        login->nextPoll = Now() + std::chrono::seconds(login->interval);
        return;
    }
    std::string form =
        "access_token=" + UrlEncode(AppToken()) + "&code=" + UrlEncode(login->deviceCode);
    login->request =
        PostForm("/device/login_status", form, [this, login](const FacebookGraphResult& r) {
            if (login_.get() != login) return;
            login->request.reset();
            // Counts from the answer's arrival, not from the time of sending, so a slow answer
            // also delays the next poll.
            auto again = [&] { login->nextPoll = Now() + std::chrono::seconds(login->interval); };
            auto expired = [&] {
                // With kMaxCodes at 2, the first expiry finds codesAsked at 1 and asks again; the
                // second finds 2 and ends the login as cancelled.
                if (login->codesAsked < kMaxCodes) {
                    Log::Print("Facebook: the login code expired, asking for a new one");
                    RequestCode();
                    return;
                }
                Log::Print("Facebook: the login code expired");
                FacebookLoginResult result;
                result.cancelled = true;
                EndLogin(result);
            };
            if (r.error.empty()) {
                JsonFields answer(r.resultDictionary, "Facebook login status");
                std::string token = answer.String("access_token").value_or("");
                if (token.empty()) {
                    Log::Print("Facebook: the login status has no access token");
                    again();
                    return;
                }
                int64_t expiresIn = answer.Integer("expires_in", 0, kMaxTokenSeconds).value_or(0);
                // Without a lifetime the expiry stays at the epoch, which IsLoggedIn reads as
                // "does not expire".
                auto expiry = expiresIn > 0 ? Now() + std::chrono::seconds(expiresIn)
                                            : std::chrono::system_clock::time_point{};
                FetchUser(std::move(token), expiry);
                return;
            }
            // Parsed again from the raw body, because a failed result carries an empty dictionary.
            nlohmann::json body = JsonFields::Parse(r.rawResult);
            // The upper bound makes the cast to int lossless. An answer without a subcode, such as
            // a network failure, gives 0 and lands in the default case.
            const int subcode = static_cast<int>(JsonFields(body, "Facebook login status")
                                                     .Object("error")
                                                     .Integer("error_subcode", 0, INT32_MAX)
                                                     .value_or(0));
            switch (subcode) {
                case kAuthorizationPending:
                    again();
                    break;
                case kSlowDown:
                    // Adds up over repeated requests: an interval of 5 becomes 10, then 15.
                    login->interval += kSlowDownStep;
                    again();
                    break;
                case kCodeExpired:
                    expired();
                    break;
                case kDeclined: {
                    Log::Print("Facebook: the player declined the login");
                    FacebookLoginResult result;
                    result.cancelled = true;
                    EndLogin(result);
                    break;
                }
                default:
                    // The local deadline is consulted only here, for answers that do not say how
                    // the code stands; otherwise a lasting failure would be polled forever.
                    if (Now() >= login->expiresAt) {
                        expired();
                        break;
                    }
                    // A network hiccup or an unknown answer: keep polling until the code expires.
                    Log::Print("Facebook: login status poll failed: " + r.error);
                    again();
                    break;
            }
        });
}

// Finishes a login the service has accepted. The token travels as a parameter and is stored only
// once the profile gives a user id, so a failure here leaves token_ as it was.
void FacebookSdk::FetchUser(std::string token, std::chrono::system_clock::time_point expiry) {
    Login* login = login_.get();
    HttpClient* http = HttpClient::Current();
    if (!http) {
        FacebookLoginResult failed;
        failed.error = "network: offline";
        EndLogin(failed);
        return;
    }
    std::string url = graphUrl_ + "/me?fields=id,permissions,name&access_token=" + UrlEncode(token);
    login->request = http->Get(url, {}, [this, login, token, expiry](const HttpRequest& req) {
        if (login_.get() != login) return;
        login->request.reset();
        FacebookGraphResult r =
            ParseGraphAnswer(req.status(), req.body(), req.ok() ? "" : req.error());
        JsonFields profile(r.resultDictionary, "Facebook profile");
        std::string id;
        if (r.error.empty()) id = ReadUserId(profile, "id", JsonFields::Required).value_or("");
        if (!r.error.empty() || id.empty()) {
            std::string why = r.error.empty() ? "the profile has no id" : r.error;
            Log::Print("Facebook: could not read the logged-in user: " + why);
            FacebookLoginResult failed;
            failed.error = why;
            EndLogin(failed);
            return;
        }
        FacebookAccessToken t;
        t.tokenString = token;
        t.userId = id;
        t.expirationTime = expiry;
        // Keeps granted permissions only: an entry for "email" with status "declined" is left out.
        for (const JsonFields& p : profile.Object("permissions").Objects("data"))
            if (p.String("status") == "granted")
                if (auto name = p.String("permission")) t.permissions.push_back(*name);
        // Set before EndLogin, so that IsLoggedIn() is already true in the login callback.
        token_ = std::move(t);
        EndLogin({});
    });
    // PostForm tracks its own requests; this one is a GET sent directly, so it is registered here.
    Track(login->request);
}

void FacebookSdk::EndLogin(const FacebookLoginResult& result) {
    // Taken out of login_ first, so the callbacks below see no login in progress and may start a
    // new one without it being cleared here.
    std::unique_ptr<Login> login = std::move(login_);
    if (login && login->request) login->request->Cancel();
    // Comes before the login callback: if that starts another login, its call with false must be
    // the later one.
    if (onHideGame_) onHideGame_(true);
    if (login && login->cb) login->cb(result);
}

void FacebookSdk::CancelLogin() {
    if (!login_) return;
    FacebookLoginResult result;
    result.cancelled = true;
    EndLogin(result);
}

void FacebookSdk::LogOut() {
    // Only the local token goes; a login under way continues and the service is not told.
    token_.reset();
}

bool FacebookSdk::IsLoggedIn() const {
    if (!token_) return false;
    return token_->expirationTime == std::chrono::system_clock::time_point{} ||
           Now() < token_->expirationTime;
}

std::optional<FacebookAccessToken> FacebookSdk::CurrentAccessToken() const {
    if (!IsLoggedIn()) return std::nullopt;
    return token_;
}

std::optional<FacebookDeviceCode> FacebookSdk::PendingCode() const {
    if (!login_) return std::nullopt;
    return login_->code;
}

// When not logged in or offline, `cb` runs with the error before this call returns; otherwise it
// runs when the answer arrives.
void FacebookSdk::Api(const std::string& path, GraphCallback cb) {
    FacebookGraphResult failed;
    HttpClient* http = HttpClient::Current();
    if (!IsLoggedIn())
        failed.error = "not logged in";
    else if (!http)
        failed.error = "network: offline";
    if (!failed.error.empty()) {
        if (cb) cb(failed);
        return;
    }
    // Completes the path: "me?fields=name" becomes "/me?fields=name&access_token=...", and "/me"
    // becomes "/me?access_token=...". The emptiness test comes first because it guards path[0].
    std::string url = graphUrl_ + (path.empty() || path[0] != '/' ? "/" : "") + path +
                      (path.find('?') == std::string::npos ? "?" : "&") +
                      "access_token=" + UrlEncode(token_->tokenString);
    Track(http->Get(url, {}, [cb = std::move(cb)](const HttpRequest& r) {
        if (cb) cb(ParseGraphAnswer(r.status(), r.body(), r.ok() ? "" : r.error()));
    }));
}

bool FacebookSdk::IsUserId(std::string_view id) {
    // Rejects empty text, signs, spaces and 33 digits or more; leading zeros pass, since an id is
    // text and not a quantity.
    return !id.empty() && id.size() <= kMaxUserIdDigits &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> FacebookSdk::ReadUserId(const JsonFields& fields, std::string_view name,
                                                   JsonFields::Need need) {
    // Numbers are handled first because String would refuse them as another kind. 1234 gives
    // "1234", while -1 or 1.5 gives nothing.
    if (fields.Has(name) && fields.json().find(name)->is_number()) {
        std::optional<int64_t> n = fields.Integer(name, 0, INT64_MAX);
        if (!n) return std::nullopt;
        return std::to_string(*n);
    }
    std::optional<std::string> id = fields.String(name, need);
    // A missing field has no value and skips this check, so Reject logs only text that was there
    // and is not an id.
    if (id && !IsUserId(*id)) {
        fields.Reject(name, "is not a Facebook user id");
        return std::nullopt;
    }
    return id;
}

// True means only that the browser opened; whether the player sends anything is not known here.
bool FacebookSdk::AppRequest(const std::string& message, const std::vector<std::string>& to) {
    if (!initialized_ || dialogUrl_.empty()) {
        Log::Print("Facebook: app requests need an initialised SDK and facebook.dialog_url");
        return false;
    }
    std::string url =
        dialogUrl_ + "?app_id=" + UrlEncode(appId_) + "&message=" + UrlEncode(message) +
        "&redirect_uri=" + UrlEncode("https://www.facebook.com/connect/login_success.html");
    // Without recipients the parameter is left out altogether.
    if (!to.empty()) url += "&to=" + UrlEncode(Join(to, ","));
    // The opener is tested first, as calling an empty std::function throws.
    return openBrowser_ && openBrowser_(url);
}

}  // namespace zv
