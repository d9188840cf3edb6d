#include "platform/ads/AdNetwork.h"

#include <algorithm>
#include <memory>
#include <random>

#include "engine/app/Settings.h"
#include "engine/net/HttpClient.h"

namespace zv {
namespace {

int g_failed[2] = {0, 0};
// The fill draws use their own generator: adverts must not move the game's seeded sequence.
std::minstd_rand g_fill(20261223u);

/// Cancels the request when the routine ends early (its host destroyed mid-load).
struct CancelOnExit {
    std::shared_ptr<HttpRequest>* request;
    ~CancelOnExit() {
        if (*request && !(*request)->done()) (*request)->Cancel();
    }
};

}  // namespace

void AdNetwork::Restart() {
    g_failed[0] = g_failed[1] = 0;
}

Routine AdNetwork::Load(Format format,
                        std::function<void(const std::string& error, double retryAfter)> done) {
    const Settings& s = Settings::Get();
    std::shared_ptr<HttpRequest> request;
    CancelOnExit guard{&request};
    // No ad network address set: every load fails as a network error, and nothing is sent.
    if (HttpClient* client = HttpClient::Current();
        client && !s.String("ads.network_url").empty()) {
        HttpRequestOptions o;
        o.url = s.String("ads.network_url");
        const double total = s.Number("ads.timeout");
        o.totalTimeout = total;
        o.connectTimeout = std::min(total, s.Number("net.connect_timeout"));
        request = client->Send(std::move(o));
    }
    co_await request;
    const float latency = static_cast<float>(s.Number("ads.latency"));
    if (latency > 0) co_await WaitForSecondsRealtime(latency);

    std::string error;
    double retryAfter = 0;
    int& failed = g_failed[format == Format::Banner ? 0 : 1];
    if (!request || !request->ok() || request->status() < 200 || request->status() >= 300) {
        error = "Network Error";
        if (request) retryAfter = RetryAfterSeconds(*request, kMaxRetryAfter).value_or(0);
    } else if (failed < s.Int("ads.failed_loads")) {
        ++failed;
        error = "Internal error";
    } else {
        const double fill = s.Number("ads.fill_rate");
        if (fill < 1 && std::uniform_real_distribution<double>(0, 1)(g_fill) >= fill)
            error = "No fill";
    }
    if (done) done(error, retryAfter);
}

}  // namespace zv
