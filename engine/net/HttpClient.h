#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace zv {

/// Runs every HTTP request of the game on the main thread: transfers advance only inside Step,
/// which the engine calls once per frame, and each answer's callback is called from there. No
/// threads of its own. TLS certificates and host names are always verified.
///
/// The engine owns one client; code that wants to send looks it up with Current() and treats a
/// null client as "offline" (IsReady() of a null request is true).
class HttpClient {
  public:
    using Headers = HttpHeaders;
    using Callback = HttpCallback;

    /// Answers larger than this fail with an error instead of growing without bound.
    static constexpr size_t kDefaultMaxBodyBytes = 16u << 20;

    /// Becomes Current() until destroyed.
    HttpClient();
    /// Cancels every pending request; none of them calls back.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// The client the engine owns, or null when there is none.
    static HttpClient* Current();

    std::shared_ptr<HttpRequest> Get(const std::string& url, Headers headers = {},
                                     Callback cb = nullptr);
    std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                      Headers headers = {}, Callback cb = nullptr);
    /// Starts a request. It never completes or calls back before the next Step, even when it
    /// fails at once (a malformed URL, say).
    std::shared_ptr<HttpRequest> Send(HttpRequestOptions options, Callback cb = nullptr);

    /// Advances every transfer and delivers the callbacks of those that finished. Callbacks may
    /// start or cancel requests; a Step called from inside a callback does nothing. A callback
    /// that throws logs one line and the exception goes no further.
    void Step();

    /// Timeouts for requests that do not set their own (defaults 5 s connect, 15 s total).
    void SetDefaultTimeouts(double connectSeconds, double totalSeconds);
    /// The largest response body accepted, for requests started afterwards.
    void SetMaxBodyBytes(size_t bytes) { maxBody_ = bytes; }

    /// Requests started and not yet finished.
    size_t Pending() const { return pending_.size(); }

    /// An answer made up by a stand-in instead of the network (see SetStandIn).
    struct StandInAnswer {
        long status = 200;
        std::string body;
        Headers headers;
        /// A transport failure ("timeout") instead of an answer, when not empty.
        std::string error;
    };
    using StandIn = std::function<StandInAnswer(const HttpRequestOptions& request)>;
    /// Answers every request started afterwards from `standIn` instead of sending it: the
    /// answer is delivered in the next Step, as a network's would be. For fuzzers that drive the
    /// real clients with answers made from their input, far faster than any server. An empty
    /// stand-in sends requests again.
    void SetStandIn(StandIn standIn) { standIn_ = std::move(standIn); }

  private:
    friend class HttpRequest;
    void Drop(HttpRequest& request);
    void ReleaseTransfer(HttpRequest& request);
    static size_t OnBody(char* data, size_t size, size_t count, void* request);
    static size_t OnHeader(char* data, size_t size, size_t count, void* request);

    void* multi_ = nullptr;
    double connectTimeout_ = 5;
    double totalTimeout_ = 15;
    size_t maxBody_ = kDefaultMaxBodyBytes;
    bool stepping_ = false;
    std::unordered_map<HttpRequest*, std::shared_ptr<HttpRequest>> pending_;
    // Requests that failed before reaching the transport; Step reports them.
    std::vector<std::shared_ptr<HttpRequest>> failedAtStart_;
    StandIn standIn_;
    // Requests answered by the stand-in, delivered at the next Step.
    std::vector<std::shared_ptr<HttpRequest>> answered_;
};

}  // namespace zv
