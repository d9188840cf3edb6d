#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace zv {

class AdHost;

/// Banner sizes: the smart banner spans the screen's width at the height the layer picks.
enum class AdSize { SmartBanner };
/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

/// A banner advert. Once loaded it shows itself at its position over every scene until it is
/// destroyed. Its events are raised on the game's thread, from the engine's frame.
class BannerView {
  public:
    /// The height of a smart banner, in canvas units.
    static constexpr float kSmartBannerHeight = 120.f;

    BannerView(std::string unitId, AdSize size, AdPosition position);
    /// Destroys the banner.
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent OnAdLoaded;
    AdEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdClosed;
    AdEvent OnAdLeavingApplication;

    /// Loads a banner for the request; the result comes as OnAdLoaded or OnAdFailedToLoad.
    void LoadAd(const AdRequest& request);
    /// Takes the banner off the screen for good; a load under way ends without an event.
    void Destroy();
    /// Keeps a loaded banner off the screen (not drawn, not pressed) while `hidden`.
    void SetHidden(bool hidden);

  private:
    void Build();
    void Pressed();

    std::string unitId_;
    AdPosition position_;
    Ref<GameObject> root_, picture_;
    Ref<AdHost> host_;
    bool leftApplication_ = false;
    bool destroyed_ = false;
};

}  // namespace zv
