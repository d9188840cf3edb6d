#pragma once
#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace zv {

/// How the house adverts are fetched (inside the advertising layer): one GET to the advert
/// network of the settings, then the outcome after the configured latency. Without an advert
/// network in the settings the house adverts are the game's own and load with no request.
class AdNetwork {
  public:
    enum class Format { Banner, RewardedVideo };

    /// No advert network is set: the adverts load from the game itself, offline.
    static bool Local();

    /// A load, as a routine to run on the advert's host: calls `done` once with an empty text
    /// when an advert was served, else with the reason it failed. Ends quietly (and cancels its
    /// request) when its host goes away.
    static Routine Load(Format format, std::function<void(const std::string& error)> done);

    /// Starts the counts of "ads.failed_loads" again (the layer's initialisation).
    static void Restart();
};

}  // namespace zv
