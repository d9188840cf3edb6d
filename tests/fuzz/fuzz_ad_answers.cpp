// The advert network's answers (status, Retry-After, body) through a banner's and a video's
// load, and the wait before the next load that follows from them: never negative, never past
// its caps, whatever the header says.
#include <cstdlib>

#include "FuzzAnswer.h"
#include "engine/app/Settings.h"
#include "game/ads/AdManager.h"
#include "platform/ads/AdNetwork.h"

using namespace zv;
using namespace zv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StandInNetwork& net = StandInNetwork::Get();
    static const bool settings = [] {
        Settings& s = Settings::Get();
        s.Set("ads.network_url", std::string("http://ads.invalid/load"));
        s.Set("ads.latency", 0.0);
        return true;
    }();
    (void)settings;
    net.Answer(ReadFuzzAnswer(data, size, "Retry-After"), 2,
               [](const HttpRequestOptions&) { return Json("house"); });
    for (auto format : {AdNetwork::Format::Banner, AdNetwork::Format::RewardedVideo}) {
        int calls = 0;
        Drive(AdNetwork::Load(format, [&](const std::string& error, double retryAfter) {
            ++calls;
            if (retryAfter < 0 || retryAfter > AdNetwork::kMaxRetryAfter) std::abort();
            if (!error.empty() && retryAfter > 0 && error != "Network Error") std::abort();
            for (int failures : {1, 2, 9, 40}) {
                const double delay = AdManager::RetryDelay(failures, retryAfter);
                if (!(delay >= 0 && delay <= AdNetwork::kMaxRetryAfter)) std::abort();
            }
        }));
        if (calls != 1) std::abort();
    }
    return 0;
}
