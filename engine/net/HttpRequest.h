#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

struct curl_slist;

namespace zv {

class HttpClient;
class HttpRequest;

/// Header name/value pairs, sent in the order given.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Called once with the finished request, always from inside HttpClient::Step.
using HttpCallback = std::function<void(const HttpRequest&)>;

enum class HttpMethod { Get, Post, Put, Delete };

/// Everything one request needs. Zero or negative timeouts take the client's defaults.
struct HttpRequestOptions {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    double connectTimeout = 0;  ///< seconds
    double totalTimeout = 0;    ///< seconds, from start to the last byte
    bool followRedirects = false;
};

/// One HTTP exchange, shared between the caller and the client until it finishes. Its state only
/// changes inside HttpClient::Step (or Cancel), on the main thread.
class HttpRequest {
  public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    /// True once the request has finished, failed or been cancelled.
    bool done() const { return done_; }
    /// True when an answer arrived without a transport error, whatever its HTTP status.
    bool ok() const { return ok_; }
    /// The HTTP status of the answer; 0 when none arrived.
    long status() const { return status_; }
    /// The response body: complete once done(), empty after a failure.
    const std::string& body() const { return body_; }
    /// What went wrong ("timeout", "cancelled", or the transport's own text); empty when ok().
    const std::string& error() const { return error_; }
    /// The first response header named `name` (case-insensitive), or "" when absent.
    std::string header(std::string_view name) const;

    /// Stops the transfer and drops the callback: a cancelled request never calls back. If it
    /// had not finished it becomes done() with error "cancelled". Safe at any time, also from a
    /// callback and after the client is gone.
    void Cancel();

  private:
    friend class HttpClient;
    HttpRequest() = default;  // made only by HttpClient
    void Finish(bool ok, std::string error);

    HttpClient* client_ = nullptr;  // null once finished or when the client is gone
    void* easy_ = nullptr;          // the curl easy handle while in flight
    curl_slist* requestHeaders_ = nullptr;
    std::string requestBody_;
    std::string what_;  // "GET http://host/path" for log lines, without query or credentials
    size_t maxBody_ = 0;
    bool bodyTooLarge_ = false;
    char errorBuffer_[256] = {};  // CURL_ERROR_SIZE

    HttpCallback callback_;
    bool done_ = false;
    bool ok_ = false;
    long status_ = 0;
    std::string body_;
    std::string error_;
    HttpHeaders responseHeaders_;
};

/// The wait that an answer's Retry-After header asks for, in seconds from now: either of its
/// forms (whole seconds, or an HTTP date), at most `maxSeconds`. None when the header is absent
/// or cannot be read.
std::optional<double> RetryAfterSeconds(const HttpRequest& answer, double maxSeconds);

/// A predicate for routines waiting on a request: ready when it is done, or when there is none.
inline bool IsReady(const std::shared_ptr<HttpRequest>& r) {
    return !r || r->done();
}

/// Lets a routine wait for an answer: `co_await request;` resumes once it is done (answered,
/// failed, timed out or cancelled). The request's callback, if any, has run by then.
inline WaitUntil operator co_await(std::shared_ptr<HttpRequest> r) {
    // Made in this plain function, outside the routine's co_await expression.
    return WaitUntil::Owning([r = std::move(r)] { return IsReady(r); });
}

}  // namespace zv
