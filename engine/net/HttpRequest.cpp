#include "engine/net/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <ctime>

#include <curl/curl.h>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace zv {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

HttpRequest::~HttpRequest() = default;

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders_) {
        if (SameName(n, name)) return v;
    }
    return {};
}

std::optional<double> RetryAfterSeconds(const HttpRequest& answer, double maxSeconds) {
    const std::string value = answer.header("Retry-After");
    if (value.empty()) return std::nullopt;
    double seconds = 0;
    if (std::isdigit(static_cast<unsigned char>(value[0]))) {
        uint64_t n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (end != value.data() + value.size()) return std::nullopt;
        // A number too large to read is at least the longest wait there is.
        seconds = ec == std::errc() ? static_cast<double>(n) : maxSeconds;
    } else {
        const time_t when = curl_getdate(value.c_str(), nullptr);
        if (when == -1) return std::nullopt;
        seconds = std::difftime(when, std::time(nullptr));
    }
    return std::clamp(seconds, 0.0, std::max(0.0, maxSeconds));
}

void HttpRequest::Cancel() {
    // The callback may hold the last reference to this request, so it dies only on the way out.
    HttpCallback dropped = std::move(callback_);
    callback_ = nullptr;
    if (client_) client_->Drop(*this);
}

void HttpRequest::Finish(bool ok, std::string error) {
    done_ = true;
    ok_ = ok;
    error_ = ok ? std::string() : std::move(error);
    if (ok) return;
    body_.clear();  // a half-received answer is no answer
    if (error_ != "cancelled") Log::Print("http: " + what_ + " failed: " + error_);
}

}  // namespace zv
