#pragma once
#include <string>

namespace zv {

/// The advertising layer as a whole. Its adverts are the game's own house adverts, fetched from
/// the advert network named by the setting "ads.network_url": a load succeeds only when that
/// network answers. The settings "ads.latency", "ads.fill_rate", "ads.failed_loads",
/// "ads.video_seconds" and "ads.timeout" shape the loads and the video (for testing).
class MobileAds {
  public:
    /// Whether the game pauses (time scale 0) while a full-screen advert shows.
    static void SetAppPauseDuringFullScreenAds(bool pause);
    static bool appPauseDuringFullScreenAds();

    /// Starts the advertising layer for the application id; counts of failed loads
    /// ("ads.failed_loads") start again from here.
    static void Initialize(const std::string& appId);
    static bool initialized();
};

}  // namespace zv
