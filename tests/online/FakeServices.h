// Loopback stand-ins for the Graph API with its device login, Cognito Identity and Cognito Sync,
// for the online tests. Each runs a cpp-httplib server on 127.0.0.1 from construction to
// destruction. The Sync stand-in recomputes every request's signature with the credentials the
// Identity stand-in issued and rejects any that does not match.
#pragma once

#include <cairo.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/aws/SigV4Signer.h"

namespace zv::testing_online {

class LoopbackServer {
  public:
    LoopbackServer() = default;
    virtual ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    /// Answers the requests that `key` names with `status` and `body` (JSON) instead of the
    /// stand-in's own answer, as a broken or hostile service would. `key` is an X-Amz-Target
    /// ("AWSCognitoIdentityService.GetId"), a method and path ("GET /me"), or, ending in '/', the
    /// start of one ("GET /identitypools/").
    void Override(const std::string& key, int status, const std::string& body) {
        std::lock_guard lock(overrideMutex_);
        // The whole entry is replaced, so overriding a key a second time also starts its hit count
        // again from 0.
        overrides_[key] = {status, body, 0};
    }
    /// The stand-in's own answers again.
    void ClearOverrides() {
        std::lock_guard lock(overrideMutex_);
        // The hit counts go with the entries, so read Hits() before clearing.
        overrides_.clear();
    }
    /// Requests answered by the override `key` so far.
    int Hits(const std::string& key) {
        std::lock_guard lock(overrideMutex_);
        // Looked up with find, since operator[] would add an empty entry for an unknown key, and
        // that entry would then start answering requests.
        auto it = overrides_.find(key);
        return it == overrides_.end() ? 0 : it->second.hits;
    }
    // May be called repeatedly: after the first call the thread is no longer joinable and the rest
    // is skipped. That lets a derived destructor stop the server early and the base destructor
    // call it again, and it covers a server that was never started.
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        // Joining waits until listen_after_bind() has returned, so once Stop() is done the server
        // no longer touches the object.
        thread_.join();
    }

  protected:
    // Call it last in a derived constructor: the routes must be in place before the listening
    // thread starts to read them.
    void Start() {
        server_.set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(overrideMutex_);
                // The path comes without the query string, so a request for "/me?fields=id" is
                // matched as "GET /me".
                const std::string call = req.method + " " + req.path;
                const std::string target = req.get_header_value("X-Amz-Target");
                // Keys are tried in sorted order and the first match wins. A short prefix such as
                // "GET /identitypools/" sorts before a longer key that starts with it, and so
                // takes the request.
                for (auto& [key, o] : overrides_) {
                    // Only a key ending in '/' matches as a prefix: "GET /me" leaves "GET
                    // /me/friends" alone, while "POST /" takes every POST. Since back() is called
                    // on it, a key must not be empty.
                    const bool prefix = key.back() == '/' && call.rfind(key, 0) == 0;
                    if (key != call && key != target && !prefix) continue;
                    ++o.hits;
                    res.status = o.status;
                    res.set_content(o.body, "application/json");
                    return httplib::Server::HandlerResponse::Handled;
                }
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // One request per connection, so that stopping never waits out an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // Binding happens on the calling thread, so port_ is known before any handler or test asks
        // for Url().
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, hence a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Returns void so that a handler can answer and leave in one statement, "return Json(...)".
    static void Json(httplib::Response& res, int status, const nlohmann::json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    }

    httplib::Server server_;
    // Guards the fields of the derived classes. It is not recursive: code that already holds it
    // must not call a method that locks it again.
    std::mutex mutex_;

  private:
    // Filled by position in Override(), so the order of the fields matters.
    struct Answer {
        int status;
        std::string body;
        int hits;
    };
    int port_ = 0;
    std::thread thread_;
    // Separate from mutex_, and released before a route's handler runs, so overrides can be set or
    // counted even by code that holds mutex_.
    std::mutex overrideMutex_;
    std::map<std::string, Answer> overrides_;
};

/// The Graph API: device login, its status poll (answered from a script), /me, /me/friends, the
/// app activities edge, and profile pictures (the picture edge and the files it points at).
class FakeFacebook : public LoopbackServer {
  public:
    static constexpr const char* kAppId = "4242";
    static constexpr const char* kClientToken = "client-secret-ct";
    // FakeCognitoIdentity::expectedToken starts with the same text, so a login made here is
    // accepted there. Change both together.
    static constexpr const char* kUserToken = "EAAfbUserToken123";
    static constexpr const char* kUserId = "10001";

    /// What each status poll answers in turn: "pending", "slow_down", "expired", "declined" or
    /// "ok"; once the script runs out, "pending".
    std::vector<std::string> script;
    // The interval and the lifetime are only reported to the client. The status route measures no
    // time; an expired code comes from an "expired" step in the script.
    int codeInterval = 5;
    int codeExpiresIn = 300;
    bool friendsFail = false;

    // Each handler locks mutex_ before it touches the fields the test can also reach. The test
    // sets these fields after construction, when the server is already running.
    FakeFacebook() {
        // The handlers capture this by value, because the local variable is gone when the
        // constructor returns and they live on.
        auto appTokenOk = [](const httplib::Request& req) {
            return req.get_param_value("access_token") == std::string(kAppId) + "|" + kClientToken;
        };
        server_.Post("/device/login",
                     [this, appTokenOk](const httplib::Request& req, httplib::Response& res) {
                         std::lock_guard lock(mutex_);
                         if (!appTokenOk(req))
                             return Json(res, 400, Error("bad app token", 190, 0));
                         scope = req.get_param_value("scope");
                         // The count numbers the codes: the first login gets "device-secret-1" and
                         // "ABCD1", the second "device-secret-2" and "ABCD2". A rejected login
                         // uses up no number.
                         ++codes;
                         Json(res, 200,
                              {{"code", "device-secret-" + std::to_string(codes)},
                               {"user_code", "ABCD" + std::to_string(codes)},
                               {"verification_uri", "https://www.facebook.com/device"},
                               {"expires_in", codeExpiresIn},
                               {"interval", codeInterval}});
                     });
        server_.Post("/device/login_status",
                     [this, appTokenOk](const httplib::Request& req, httplib::Response& res) {
                         std::lock_guard lock(mutex_);
                         // Only the newest code is valid. After a second login, polling with
                         // "device-secret-1" gets 400 and does not advance the script.
                         if (!appTokenOk(req) || req.get_param_value("code") !=
                                                     "device-secret-" + std::to_string(codes))
                             return Json(res, 400, Error("bad code", 100, 0));
                         // With the script {"slow_down", "ok"}, poll 0 slows the client down, poll
                         // 1 logs it in and poll 2 is pending again. A new login does not reset
                         // polls, so one script runs on across several codes.
                         std::string step = polls < script.size() ? script[polls] : "pending";
                         ++polls;
                         if (step == "ok")
                             return Json(res, 200,
                                         {{"access_token", kUserToken},
                                          {"expires_in", 5183944},
                                          {"data_access_expiration_time", 1797982438}});
                         // Unfinished logins all share code 31 and differ only in the subcode. A
                         // word not listed here, a misspelt one included, counts as pending.
                         int subcode = step == "slow_down"  ? 1349172
                                       : step == "expired"  ? 1349152
                                       : step == "declined" ? 1349173
                                                            : 1349174;
                         Json(res, 400, Error(step, 31, subcode));
                     });
        server_.Get("/me", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            if (req.get_param_value("access_token") != kUserToken)
                return Json(res, 400, Error("Invalid OAuth access token.", 190, 460));
            // Recorded after the token check, so a rejected request leaves no entry. The answer
            // below is the same whichever fields were asked for.
            fields.push_back(req.get_param_value("fields"));
            Json(res, 200,
                 {{"id", kUserId},
                  {"name", "Ann Example"},
                  {"email", "ann@example.com"},
                  {"permissions",
                   {{"data",
                     {{{"permission", "public_profile"}, {"status", "granted"}},
                      {{"permission", "email"}, {"status", "granted"}},
                      {{"permission", "user_friends"}, {"status", "declined"}}}}}}});
        });
        server_.Get("/me/friends", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // A wrong token gets the same missing-permission error as friendsFail, so the answer
            // does not tell the two cases apart.
            if (friendsFail || req.get_param_value("access_token") != kUserToken)
                return Json(res, 400, Error("(#100) Missing permission user_friends", 100, 0));
            Json(res, 200, {{"data", {{{"name", "Bo"}, {"id", "20002"}}}}});
        });
        // Profile pictures: the Graph edge answers where the picture lies, and "/pic/" serves
        // it as a 160 x 160 PNG whose red channel is the id modulo 251.
        server_.Get(
            R"(/(\d+)/picture)", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                const std::string id = req.matches[1];
                // Recorded before the checks, so requests that then fail still show up in
                // PictureQueries().
                pictureQueries.push_back(id + "?type=" + req.get_param_value("type") +
                                         "&height=" + req.get_param_value("height") +
                                         "&width=" + req.get_param_value("width") +
                                         "&redirect=" + req.get_param_value("redirect"));
                if (req.get_param_value("access_token") != kUserToken)
                    return Json(res, 400, Error("Invalid OAuth access token.", 190, 460));
                if (pictureErrors.count(id))
                    return Json(res, 400, Error("(#803) Some of the aliases do not exist", 803, 0));
                // The address points back at this server, so the client's second request lands on
                // the "/pic/" route below.
                Json(res, 200,
                     {{"data",
                       {{"height", 128},
                        {"width", 128},
                        {"is_silhouette", false},
                        {"url", Url() + "/pic/" + id + ".png"}}}});
            });
        server_.Get(R"(/pic/(\d+)\.png)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        const std::string id = req.matches[1];
                        int delay = 0;
                        {
                            // The lock covers only the lookup. Sleeping with it held would stall
                            // the other handlers too, and a delayed picture could not be overtaken
                            // by a later one.
                            std::lock_guard lock(mutex_);
                            if (auto it = pictureDelayMs.find(id); it != pictureDelayMs.end())
                                delay = it->second;
                        }
                        if (delay > 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                        // The colour tells a test whose picture arrived: id 20002 gives red 173
                        // and id 10001 gives 212. The id must fit in an int, or stoi throws.
                        res.set_content(PicturePng(std::stoi(id) % 251), "image/png");
                    });
        server_.Post(std::string("/") + kAppId + "/activities",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         std::lock_guard lock(mutex_);
                         // Kept as the raw text of the form field, with no token check and no
                         // parsing; reading the JSON is left to the test.
                         activations.push_back(req.get_param_value("custom_events"));
                         Json(res, 200, {{"success", true}});
                     });
        Start();
    }

    // The handlers use the fields below: the server stops before they are gone.
    ~FakeFacebook() override { Stop(); }

    // Paints one opaque colour and encodes it in memory. `red` runs from 0 to 255; green stays at
    // 100 and blue at 200. Being static, it can also give a test the expected bytes without a
    // request.
    static std::string PicturePng(int red) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 160);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, red / 255.0, 100 / 255.0, 200 / 255.0);
        cairo_paint(cr);
        // The context can go first, because the surface is held by its own reference until it has
        // been written out.
        cairo_destroy(cr);
        std::string png;
        // Cairo may hand over the PNG in several pieces, so each one is appended. The callback is
        // a plain C function pointer and cannot capture, which is why the string travels through
        // the closure argument.
        cairo_surface_write_to_png_stream(
            surface,
            [](void* out, const unsigned char* data, unsigned int n) {
                static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        cairo_surface_destroy(surface);
        return png;
    }

    static nlohmann::json Error(const std::string& message, int code, int subcode) {
        nlohmann::json e = {{"message", message}, {"type", "OAuthException"}, {"code", code}};
        // A subcode of 0 means none, and the field is then left out instead of being sent as 0.
        if (subcode) e["error_subcode"] = subcode;
        return {{"error", e}};
    }

    // This and the two getters below copy under the lock, so a test can call them while requests
    // are being served.
    int Polls() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(polls);
    }
    int Codes() {
        std::lock_guard lock(mutex_);
        return codes;
    }
    std::vector<std::string> PictureQueries() {
        std::lock_guard lock(mutex_);
        return pictureQueries;
    }

    // Counts only polls that carried a valid app token and the newest code, since it is also the
    // position in the script.
    size_t polls = 0;
    int codes = 0;
    std::string scope;
    std::vector<std::string> fields;
    std::vector<std::string> activations;
    /// Ids whose picture edge answers a Graph error.
    std::set<std::string> pictureErrors;
    /// Ids whose picture file is served only after this many milliseconds.
    std::map<std::string, int> pictureDelayMs;
    /// Each picture edge request: "id?type=...&height=...&width=...&redirect=...".
    std::vector<std::string> pictureQueries;
};

/// Cognito Identity: GetId gives an identity per GetId call, GetCredentialsForIdentity issues
/// fresh numbered credentials that expire at `expiration`.
class FakeCognitoIdentity : public LoopbackServer {
  public:
    // What FakeCognitoSync needs to check a request: the secret to recompute the signature, the
    // token to compare, and the identity the credentials belong to.
    struct Issued {
        std::string secret;
        std::string token;
        std::string identityId;
    };
    std::string expectedToken = "EAAfbUserToken123";
    double expiration = 0;  // epoch seconds; set by the test
    int getIdCalls = 0;
    int credentialCalls = 0;
    int signedCalls = 0;                   // these calls must go out unsigned
    // Entries stay when newer credentials are issued, and lookup ignores `expiration`, so older
    // keys go on verifying.
    std::map<std::string, Issued> issued;  // by access key id

    FakeCognitoIdentity() {
        // Both operations arrive as a POST to "/" and are told apart by X-Amz-Target. The content
        // type and the login are checked before either one.
        server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Counted before any check, so a signed call shows up even if it is then rejected.
            if (req.has_header("Authorization")) ++signedCalls;
            // Parsing without exceptions turns a malformed body into a value that is not an
            // object, which fails the login check below and gets the ordinary 400.
            nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            std::string target = req.get_header_value("X-Amz-Target");
            bool loginOk = body.is_object() && body.contains("Logins") &&
                           body["Logins"].value("graph.facebook.com", "") == expectedToken;
            if (req.get_header_value("Content-Type") != "application/x-amz-json-1.1" || !loginOk)
                return Json(res, 400,
                            {{"__type", "NotAuthorizedException"},
                             {"message", "Invalid login token. Couldn't verify signed token."}});
            if (target == "AWSCognitoIdentityService.GetId") {
                // A repeated call gives a new identity, "us-east-1:identity-2" after
                // "us-east-1:identity-1", so a client that asks again instead of keeping its
                // identity ends up with different datasets.
                ++getIdCalls;
                // Served as text/html on purpose: the client must read the body regardless.
                res.set_content(nlohmann::json({{"IdentityId", "us-east-1:identity-" +
                                                                   std::to_string(getIdCalls)}})
                                    .dump(),
                                "text/html");
                return;
            }
            if (target == "AWSCognitoIdentityService.GetCredentialsForIdentity") {
                ++credentialCalls;
                std::string n = std::to_string(credentialCalls);
                std::string id = body.value("IdentityId", "");
                // The second call issues AKID2 with SECRET2 and SESSION2, tied to whichever
                // identity the request named. It has to be stored before the answer goes out,
                // since the client may sign with it immediately.
                issued["AKID" + n] = {"SECRET" + n, "SESSION" + n, id};
                return Json(res, 200,
                            {{"IdentityId", id},
                             {"Credentials",
                              {{"AccessKeyId", "AKID" + n},
                               {"SecretKey", "SECRET" + n},
                               {"SessionToken", "SESSION" + n},
                               {"Expiration", expiration}}}});
            }
            Json(res, 400, {{"__type", "UnknownOperationException"}});
        });
        Start();
    }

    // Returns a copy, valid after the lock is released. FakeCognitoSync calls it while holding its
    // own mutex_; nothing here locks in the other direction, so the two cannot deadlock.
    std::optional<Issued> Find(const std::string& accessKey) {
        std::lock_guard lock(mutex_);
        auto it = issued.find(accessKey);
        if (it == issued.end()) return std::nullopt;
        return it->second;
    }
};

/// Cognito Sync for one pool: datasets of records with sync counts. UpdateRecords rejects the
/// whole request with 409 when a patch's sync count is not the record's current one.
class FakeCognitoSync : public LoopbackServer {
  public:
    // An empty `value` marks a removed record. It stays in the map with its sync count so that
    // ListRecords can report the removal as a null Value.
    struct Rec {
        std::optional<std::string> value;
        int64_t syncCount = 0;
        double lastModified = 0;  // epoch seconds
    };
    // `syncCount` rises by one with each record written, and the record takes the new number. A
    // client that remembers the highest count it has seen can thus ask for just what changed
    // since.
    struct Dataset {
        int64_t syncCount = 0;
        std::map<std::string, Rec> records;
    };

    std::map<std::string, Dataset> datasets;  // by identity id + "/" + dataset name
    /// Records per ListRecords page; the rest follow through NextToken.
    size_t pageSize = 1000;
    int lists = 0;
    int updates = 0;
    int conflicts = 0;
    int badSignatures = 0;
    // One entry per well-formed update, including those then rejected for a conflict.
    std::vector<nlohmann::json> patchesSeen;
    /// Runs (under the lock) before an UpdateRecords is applied: another device's write.
    std::function<void(Dataset&)> beforeUpdate;

    // Keeps a reference to `identity`, which must outlive this server because Verify() asks it for
    // the credentials on each request.
    explicit FakeCognitoSync(FakeCognitoIdentity& identity) : identity_(identity) {
        // Group 2 is the identity and group 3 the dataset, as Id() and Verify() expect; the pool
        // in group 1 is accepted whatever it is.
        const char* records =
            R"(/identitypools/([^/]+)/identities/([^/]+)/datasets/([^/]+)/records)";
        const char* dataset = R"(/identitypools/([^/]+)/identities/([^/]+)/datasets/([^/]+))";
        server_.Get(records, [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Verify() has already written the 403 when it returns false.
            if (!Verify(req, res)) return;
            ++lists;
            Dataset& d = datasets[Id(req)];
            int64_t last = std::stoll(req.get_param_value("lastSyncCount"));
            // The token is "page " and the number of records to skip, so "page 1000" loses its
            // first five characters and gives 1000.
            size_t skip = req.has_param("nextToken")
                              ? std::stoul(req.get_param_value("nextToken").substr(5))
                              : 0;
            size_t seen = 0;
            std::string next;
            nlohmann::json out = nlohmann::json::array();
            // `seen` counts only records newer than `last`. With three of those and a page size of
            // 2, the first request takes two and sets "page 2" at the third; the next one skips
            // two and returns the third with no further token.
            for (auto& [key, r] : d.records)
                if (r.syncCount > last && seen++ >= skip && next.empty()) {
                    // The token is set only on meeting a record that no longer fits, so a last
                    // page that is exactly full ends the listing instead of leading to an empty
                    // page.
                    if (out.size() == pageSize) {
                        next = "page " + std::to_string(skip + pageSize);
                        continue;
                    }
                    out.push_back({{"Key", key},
                                   {"Value", r.value ? nlohmann::json(*r.value) : nullptr},
                                   {"SyncCount", r.syncCount},
                                   {"LastModifiedDate", r.lastModified},
                                   {"LastModifiedBy", "someone"},
                                   {"DeviceLastModifiedDate", r.lastModified}});
                }
            Json(res, 200,
                 {{"Count", out.size()},
                  {"DatasetDeletedAfterRequestedSyncCount", false},
                  {"DatasetExists", d.syncCount > 0},
                  {"DatasetSyncCount", d.syncCount},
                  {"MergedDatasetNames", nullptr},
                  {"NextToken", next.empty() ? nlohmann::json(nullptr) : nlohmann::json(next)},
                  {"Records", out},
                  {"SyncSessionToken", "SST" + std::to_string(lists)}});
        });
        server_.Post(dataset, [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            if (!Verify(req, res)) return;
            ++updates;
            Dataset& d = datasets[Id(req)];
            // Comes before the count check, so a write made here can turn the pending request into
            // a conflict. mutex_ is held: the callback must change the dataset it is given,
            // including its counts, and calling Seed() or Locked() would deadlock.
            if (beforeUpdate) beforeUpdate(d);
            nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            if (!body.is_object() || body.value("SyncSessionToken", "").empty() ||
                !body.contains("RecordPatches"))
                return Json(res, 400, {{"__type", "InvalidParameterException"}});
            patchesSeen.push_back(body["RecordPatches"]);
            // The first pass only compares and the second writes, so one stale patch leaves the
            // whole dataset as it was. A key not stored yet has count 0, which is what a patch
            // creating it must send.
            for (const auto& p : body["RecordPatches"]) {
                auto it = d.records.find(p.value("Key", ""));
                int64_t current = it == d.records.end() ? 0 : it->second.syncCount;
                // The default of -1 equals no stored count, so a patch without SyncCount is a
                // conflict too.
                if (p.value("SyncCount", int64_t{-1}) != current) {
                    ++conflicts;
                    // Here the error type travels in a header, with a trailing colon, and the body
                    // holds only the message; the other errors put it in "__type".
                    res.set_header("x-amzn-ErrorType", "ResourceConflictException:");
                    return Json(res, 409,
                                {{"message", "Current SyncCount for: " + p.value("Key", "") +
                                                 " is: " + std::to_string(current)}});
                }
            }
            nlohmann::json out = nlohmann::json::array();
            for (const auto& p : body["RecordPatches"]) {
                Rec& r = d.records[p["Key"].get<std::string>()];
                // Removing clears the value but keeps the record, which also gets a new sync
                // count, so other clients learn of it.
                r.value = p.value("Op", "") == "remove"
                              ? std::nullopt
                              : std::optional<std::string>(p.value("Value", ""));
                // If the dataset stands at 7, two patches give their records 8 and 9 and leave the
                // dataset at 9.
                r.syncCount = ++d.syncCount;
                r.lastModified = Now();
                out.push_back({{"Key", p["Key"]},
                               {"Value", r.value ? nlohmann::json(*r.value) : nullptr},
                               {"SyncCount", r.syncCount},
                               {"LastModifiedDate", r.lastModified}});
            }
            Json(res, 200, {{"Records", out}});
        });
        Start();
    }

    static double Now() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    /// Seeds a record as if another device had written it at `when`.
    void Seed(const std::string& identityDataset, const std::string& key, const std::string& value,
              double when) {
        std::lock_guard lock(mutex_);
        Dataset& d = datasets[identityDataset];
        // Raises the dataset's count just as an update does, so the record appears in the next
        // listing, and a patch based on the older count is refused.
        d.records[key] = {value, ++d.syncCount, when};
    }
    // Runs `f` on this object with the lock held, for reading or changing several fields in one
    // step. The result is returned by value, so it stays usable afterwards. `f` must not call
    // Seed() or Locked().
    template <class F>
    auto Locked(F f) {
        std::lock_guard lock(mutex_);
        return f(*this);
    }

  private:
    // Builds the key used in `datasets`, for example "us-east-1:identity-1/scores"; Seed() must be
    // given the same form.
    static std::string Id(const httplib::Request& req) {
        return req.matches[2].str() + "/" + req.matches[3].str();
    }

    // Recomputes the signature from the raw request with the credentials issued for its key.
    bool Verify(const httplib::Request& req, httplib::Response& res) {
        std::string auth = req.get_header_value("Authorization");
        // Reads one part of the Authorization header up to the next comma or space: from
        // "Credential=AKID1/x, SignedHeaders=host" the name "Credential" gives "AKID1/x". The last
        // part runs to the end of the text, and a missing one gives an empty string.
        auto field = [&](const std::string& name) {
            size_t at = auth.find(name + "=");
            if (at == std::string::npos) return std::string();
            at += name.size() + 1;
            return auth.substr(at, auth.find_first_of(", ", at) - at);
        };
        std::string credential = field("Credential");
        // A missing header leaves the key empty; Find() then returns nothing and the request is
        // refused.
        std::string key = credential.substr(0, credential.find('/'));
        auto issued = identity_.Find(key);
        bool ok =
            issued && credential.find("/us-east-1/cognito-sync/aws4_request") != std::string::npos;
        if (ok) {
            HttpHeaders headers;
            std::string names = field("SignedHeaders");
            // Splits the names at ';' and takes each value from the request. For "host;x-amz-date"
            // it reads 0 to 4, then 5 to 15, and stops at 16. The order is kept as the client
            // listed it.
            for (size_t start = 0; start <= names.size();) {
                size_t end = names.find(';', start);
                if (end == std::string::npos) end = names.size();
                std::string name = names.substr(start, end - start);
                headers.emplace_back(name, req.get_header_value(name.c_str()));
                start = end + 1;
            }
            // The raw target keeps its percent-encoding, whereas the parsed path is decoded. The
            // signature covers the encoded form, so a decoded ':' in an identity id would make it
            // differ.
            std::string target = req.target;
            size_t q = target.find('?');
            std::string path = target.substr(0, q);
            std::string query = q == std::string::npos ? "" : target.substr(q + 1);
            std::string method = req.method;
            SigV4Signer verifier({key, issued->secret, issued->token}, "us-east-1", "cognito-sync");
            // Three things must hold: the session token belongs to the key, the whole
            // Authorization value comes out the same, and the identity in the path is the one the
            // key was issued for. The last keeps one identity's credentials out of another's
            // datasets.
            ok = req.get_header_value("X-Amz-Security-Token") == issued->token &&
                 auth == verifier.Authorization(req.get_header_value("X-Amz-Date"), method, path,
                                                query, headers, req.body) &&
                 req.matches[2].str() == issued->identityId;
        }
        if (!ok) {
            // Also counts unknown keys, wrong scopes and foreign identities, which all get this
            // same answer.
            ++badSignatures;
            Json(res, 403,
                 {{"__type", "InvalidSignatureException"},
                  {"message", "The request signature we calculated does not match"}});
        }
        return ok;
    }

    FakeCognitoIdentity& identity_;
};

}  // namespace zv::testing_online
