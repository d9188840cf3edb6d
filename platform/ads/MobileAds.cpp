#include "platform/ads/MobileAds.h"

#include "platform/ads/AdNetwork.h"

namespace zv {
namespace {
bool g_pause = false;
bool g_initialized = false;
}  // namespace

void MobileAds::SetAppPauseDuringFullScreenAds(bool pause) {
    g_pause = pause;
}

bool MobileAds::appPauseDuringFullScreenAds() {
    return g_pause;
}

void MobileAds::Initialize(const std::string& /*appId*/) {
    // The house network serves one application; the id only has to be given.
    g_initialized = true;
    AdNetwork::Restart();
}

bool MobileAds::initialized() {
    return g_initialized;
}

}  // namespace zv
