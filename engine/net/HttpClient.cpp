#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>

#include "engine/core/Log.h"

namespace zv {

namespace {

// Set by the constructor, so the client made last wins. It is a plain pointer without a lock, to
// be used from the main thread.
HttpClient* gCurrent = nullptr;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// At least 1, because curl reads a timeout of 0 as "use the built-in default" or "no limit". For
// example 0.0004 s rounds to 0 and becomes 1 ms, and 2.5 s becomes 2500.
long Millis(double seconds) {
    return std::max(1L, std::lround(seconds * 1000.0));
}

const char* MethodName(HttpMethod m) {
    switch (m) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    // Reached only by a value outside the enum.
    return "GET";
}

// The URL as it may appear in a log: query strings and user info can carry tokens, so they go.
std::string Redacted(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    size_t authority = out.find("://");
    authority = authority == std::string::npos ? 0 : authority + 3;
    size_t end = out.find('/', authority);
    // The search runs backwards from the end of the authority, so an '@' in the path is not taken
    // for the end of the user info.
    size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
    return out;
}

// A line break would end the header early and start another one, a NUL would cut the C string
// handed to curl, and a colon in the name would move the point where name and value split.
bool ValidHeader(const std::string& name, const std::string& value) {
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return !name.empty() && name.find(':') == std::string::npos &&
           std::none_of(name.begin(), name.end(), bad) &&
           std::none_of(value.begin(), value.end(), bad);
}

// The result points into the caller's buffer, so it must be copied before that buffer goes. The
// casts are needed because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace

HttpClient::HttpClient() {
    // The header gives the buffer size as a plain number because it does not include curl; here
    // curl's own constant is known and can be checked against it.
    static_assert(sizeof(HttpRequest::errorBuffer_) >= CURL_ERROR_SIZE);
    gCurrent = this;
}

HttpClient::~HttpClient() {
    // Moved out first: destroying a callback may destroy objects that cancel other requests, and
    // the resulting Drop must not change the map being walked.
    auto pending = std::move(pending_);
    pending_.clear();
    failedAtStart_.clear();
    answered_.clear();
    for (auto& [raw, request] : pending) {
        request->callback_ = nullptr;
        // Easy handles have to leave the multi handle before curl_multi_cleanup below.
        ReleaseTransfer(*request);
        // Callers may still hold the request; with a null client a later Cancel does not reach for
        // this one.
        request->client_ = nullptr;
        request->Finish(false, "cancelled");
    }
    if (multi_) curl_multi_cleanup(multi_);
    // A client made later may have taken the place already, and it keeps it.
    if (gCurrent == this) gCurrent = nullptr;
}

HttpClient* HttpClient::Current() {
    return gCurrent;
}

// Zero or negative values leave the current setting alone. Send reads these when it sets up a
// transfer, so requests under way keep their timeouts.
void HttpClient::SetDefaultTimeouts(double connectSeconds, double totalSeconds) {
    if (connectSeconds > 0) connectTimeout_ = connectSeconds;
    if (totalSeconds > 0) totalTimeout_ = totalSeconds;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, Headers headers, Callback cb) {
    HttpRequestOptions o;
    o.url = url;
    o.headers = std::move(headers);
    return Send(std::move(o), std::move(cb));
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body,
                                              Headers headers, Callback cb) {
    HttpRequestOptions o;
    o.method = HttpMethod::Post;
    o.url = url;
    o.body = std::move(body);
    o.headers = std::move(headers);
    return Send(std::move(o), std::move(cb));
}

std::shared_ptr<HttpRequest> HttpClient::Send(HttpRequestOptions options, Callback cb) {
    // The constructor is private to HttpRequest and its friends, so make_shared could not call it.
    std::shared_ptr<HttpRequest> r(new HttpRequest());
    r->what_ = std::string(MethodName(options.method)) + " " + Redacted(options.url);
    r->callback_ = std::move(cb);
    r->client_ = this;
    r->maxBody_ = maxBody_;
    r->requestBody_ = std::move(options.body);
    // Registered before anything can fail, so that Pending counts the request and Step or Cancel
    // finds it whichever way it goes from here.
    pending_[r.get()] = r;

    if (standIn_) {
        StandInAnswer a = standIn_(options);
        // An error means that no answer came, hence status 0. The text waits in error_ until Step
        // hands it to Finish.
        r->status_ = a.error.empty() ? a.status : 0;
        r->error_ = std::move(a.error);
        if (r->error_.empty()) {
            r->body_ = a.body.substr(0, maxBody_);
            r->responseHeaders_ = std::move(a.headers);
        }
        answered_.push_back(r);
        return r;
    }

    // Curl (and the TLS library under it) starts with the first request: a run that never goes
    // online never loads it.
    if (!multi_) {
        InitCurlOnce();
        multi_ = curl_multi_init();
    }
    CURL* e = multi_ ? curl_easy_init() : nullptr;
    if (!e) {
        r->error_ = "could not start the request";
        failedAtStart_.push_back(r);
        return r;
    }
    r->easy_ = e;

    curl_easy_setopt(e, CURLOPT_URL, options.url.c_str());
    // This raw pointer is how Step gets from a finished handle back to its request. It owns
    // nothing: pending_ keeps the request alive while curl holds the pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorBuffer_);
    // Keeps curl from using signals for its timeouts, which would act on the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Other schemes that curl may support, such as file, are refused, both here and as the target
    // of a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    double connect = options.connectTimeout > 0 ? options.connectTimeout : connectTimeout_;
    double total = options.totalTimeout > 0 ? options.totalTimeout : totalTimeout_;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(connect));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(total));
    // Lets curl refuse an answer early when its announced length is too large. OnBody counts the
    // bytes that arrive, which also covers answers of unannounced length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());

    // POST and PUT go out with a body even when it is empty; GET and DELETE only when there is
    // one.
    const bool sendsBody = options.method == HttpMethod::Post ||
                           options.method == HttpMethod::Put || !r->requestBody_.empty();
    if (options.method == HttpMethod::Get && !sendsBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (options.method != HttpMethod::Post) {
        // Replaces just the method word. A PUT is set up as a POST below and sent under the name
        // PUT, and likewise a GET or DELETE that has a body.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, MethodName(options.method));
    }
    if (sendsBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Curl does not copy this data, so requestBody_ must stay unchanged until ReleaseTransfer.
        // The explicit size lets the body contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->requestBody_.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(r->requestBody_.size()));
    }

    bool hasExpect = false;
    for (const auto& [name, value] : options.headers) {
        if (!ValidHeader(name, value)) {
            Log::Print("http: " + r->what_ + ": dropped a malformed request header");
            continue;
        }
        // "Name;" is how curl is told to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        hasExpect = hasExpect || curl_strequal(name.c_str(), "Expect");
        // A failed append returns null and leaves the old list valid, so the list is replaced only
        // on success; otherwise the headers so far would be lost and leaked.
        if (curl_slist* l = curl_slist_append(r->requestHeaders_, line.c_str())) {
            r->requestHeaders_ = l;
        }
    }
    // Without this curl waits for a "100 Continue" before sending larger bodies.
    if (sendsBody && !hasExpect) {
        if (curl_slist* l = curl_slist_append(r->requestHeaders_, "Expect:")) {
            r->requestHeaders_ = l;
        }
    }
    // Curl keeps the pointer and not a copy, so the list is freed only after the easy handle is
    // cleaned up.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->requestHeaders_);

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
        ReleaseTransfer(*r);
        r->error_ = "could not start the request";
        failedAtStart_.push_back(r);
    }
    return r;
}

void HttpClient::Step() {
    if (stepping_) return;
    stepping_ = true;
    // Clears the flag on the way out, also when an exception leaves Step; otherwise each later
    // Step would return at once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{stepping_};

    std::vector<std::shared_ptr<HttpRequest>> finished = std::move(failedAtStart_);
    failedAtStart_.clear();
    for (auto& r : finished) {
        pending_.erase(r.get());
        // From here on Cancel only drops the callback, as the client has nothing left to release.
        r->client_ = nullptr;
        r->Finish(false, r->error_);
    }
    for (auto& r : answered_) {
        pending_.erase(r.get());
        r->client_ = nullptr;
        r->Finish(r->error_.empty(), r->error_);
        finished.push_back(std::move(r));
    }
    answered_.clear();

    // Answers of the stand-in come without curl, which may not have started yet.
    int running = 0;
    if (multi_) curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* m = multi_ ? curl_multi_info_read(multi_, &queued) : nullptr) {
        if (m->msg != CURLMSG_DONE) continue;
        // Both are copied out now, because the message is no longer valid once its handle has been
        // removed in ReleaseTransfer.
        CURL* e = m->easy_handle;
        const CURLcode rc = m->data.result;
        HttpRequest* raw = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, &raw);
        auto it = pending_.find(raw);
        if (it == pending_.end()) continue;
        std::shared_ptr<HttpRequest> r = std::move(it->second);
        pending_.erase(it);

        // Has to be read before ReleaseTransfer destroys the handle.
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r->status_);
        std::string error;
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            error = "timeout";
        } else if (rc == CURLE_FILESIZE_EXCEEDED || (rc == CURLE_WRITE_ERROR && r->bodyTooLarge_)) {
            error = "response body larger than " + std::to_string(r->maxBody_) + " bytes";
        } else if (rc != CURLE_OK) {
            error = r->errorBuffer_[0] ? r->errorBuffer_ : curl_easy_strerror(rc);
        }
        ReleaseTransfer(*r);
        r->client_ = nullptr;
        r->Finish(rc == CURLE_OK, std::move(error));
        finished.push_back(std::move(r));
    }

    // Callbacks run last, when the client's books are straight: they may start or cancel requests.
    // They read answers from outside; one that throws all the same must not take the frame loop
    // (and the game) down with it, nor keep the other answers of this step from their callers.
    for (auto& r : finished) {
        // Taken out of the request so that it runs at most once. If an earlier callback in this
        // loop cancelled this request, the callback is already empty and is skipped.
        HttpCallback cb = std::move(r->callback_);
        r->callback_ = nullptr;
        if (!cb) continue;
        try {
            cb(*r);
        } catch (const std::exception& e) {
            Log::Print("http: " + r->what_ + ": the answer's handler failed: " + e.what());
        } catch (...) {
            Log::Print("http: " + r->what_ + ": the answer's handler failed");
        }
    }
}

void HttpClient::Drop(HttpRequest& request) {
    std::shared_ptr<HttpRequest> keep;  // the request outlives this call even if we held the last
    if (auto it = pending_.find(&request); it != pending_.end()) {
        keep = std::move(it->second);
        pending_.erase(it);
    }
    // Also taken off the waiting lists, or the next Step would finish it a second time.
    std::erase_if(failedAtStart_, [&](const auto& r) { return r.get() == &request; });
    std::erase_if(answered_, [&](const auto& r) { return r.get() == &request; });
    ReleaseTransfer(request);
    request.client_ = nullptr;
    if (!request.done_) request.Finish(false, "cancelled");
}

// Can be called again on the same request, since each pointer is nulled once released. The handle
// goes first because curl may still use the header list and body until then.
void HttpClient::ReleaseTransfer(HttpRequest& r) {
    if (r.easy_) {
        curl_multi_remove_handle(multi_, r.easy_);
        curl_easy_cleanup(r.easy_);
        r.easy_ = nullptr;
    }
    if (r.requestHeaders_) {
        curl_slist_free_all(r.requestHeaders_);
        r.requestHeaders_ = nullptr;
    }
    r.requestBody_.clear();
    r.requestBody_.shrink_to_fit();
}

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* request) {
    auto* r = static_cast<HttpRequest*>(request);
    const size_t n = size * count;
    // Compares with the room left, which avoids overflow in a sum, while the min keeps the
    // subtraction from going below zero. With a limit of 100 and 90 bytes held, 10 more fit and 11
    // are refused.
    if (n > r->maxBody_ - std::min(r->maxBody_, r->body_.size())) {
        r->bodyTooLarge_ = true;
        return 0;  // anything but n makes curl stop with a write error
    }
    r->body_.append(data, n);
    return n;
}

size_t HttpClient::OnHeader(char* data, size_t size, size_t count, void* request) {
    auto* r = static_cast<HttpRequest*>(request);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim or redirect answer's headers are not this answer's.
        r->responseHeaders_.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        r->responseHeaders_.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return n;
}

}  // namespace zv
