#pragma once
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace zv {

/// How the house adverts are fetched (inside the advertising layer): one GET to the advert
/// network of the settings, then the outcome after the configured latency.
class AdNetwork {
  public:
    enum class Format { Banner, RewardedVideo };

    /// The longest Retry-After honoured, in seconds.
    static constexpr double kMaxRetryAfter = 1800;

    /// A load, as a routine to run on the advert's host: calls `done` once with an empty text
    /// when an advert was served, else with the reason it failed and the wait the network asked
    /// for before the next load (0 when none). Only a 2xx answer serves an advert. Ends quietly
    /// (and cancels its request) when its host goes away.
    static Routine Load(Format format,
                        std::function<void(const std::string& error, double retryAfter)> done);

    /// Starts the counts of "ads.failed_loads" again (the layer's initialisation).
    static void Restart();
};

}  // namespace zv
