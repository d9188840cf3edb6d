#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace zv {

class BannerView;
class RewardBasedVideoAd;

/// The advert manager of the run: keeps a banner at the top of every scene, keeps one rewarded
/// video loaded for the hints, and owns the connectivity probe that the online features run
/// before they go to the network. Made once, in the loading scene; never destroyed.
class AdManager : public Behaviour {
  public:
    /// The manager of the run.
    static Ref<AdManager> instance;

    /// The advertising layer's one rewarded video; the level controller asks it every frame of
    /// a lost attempt whether a video is loaded.
    RewardBasedVideoAd* rewardBasedVideo = nullptr;

    /// Loads a rewarded video into rewardBasedVideo with a new request.
    void RequestRewardBasedVideo();
    /// Replaces the banner: destroys the current one, makes a new one at the top and loads it.
    void RequestBanner();
    /// A new default advert request.
    AdRequest CreateAdRequest() const;
    /// Gives one hint step at once (through the current scene's hint controller), then shows
    /// the rewarded video if one is loaded.
    void ShowRewardBasedVideo();

    /// The longest wait between two loads of a failing advert, in seconds.
    static constexpr double kMaxRetryDelay = 300;
    /// The wait before loading an advert again after `failures` failed loads in a row: none
    /// after the first, then 2, 4, 8 ... seconds up to kMaxRetryDelay; at least `retryAfter`
    /// (what the network asked for, up to its own cap).
    static double RetryDelay(int failures, double retryAfter);

    /// Whether the adverts come from an advert network that the settings name. Only then does a
    /// purchase with a video need the network; the game's own house adverts load offline.
    bool NeedsNetwork() const;
    /// Whether a rewarded video is loaded and ready to show.
    bool IsRewardedVideoLoaded() const;
    /// Whether a banner is loaded, and so on the screen.
    bool bannerShown() const { return bannerShown_; }
    /// While set, the game is drawn that far below the top whether a banner shows or not (held
    /// at 0, the banner steps aside): a replay shows an attempt as it was drawn, since where a
    /// touch lands depends on it.
    static void HoldTopInset(std::optional<float> inset);

    /// The connectivity probe: one GET to "net.probe_url" that may take "net.probe_timeout"
    /// seconds, then `callback(true)` when it was answered with a 2xx status, else
    /// `callback(false)` (a transport error, or an HTTP error status, with a line); with no
    /// "net.probe_url" set it answers false and sends nothing.
    /// Start it on the caller's own object: it calls back exactly once, or
    /// never when that object is gone first.
    Routine CheckInternetConnection(std::function<void(bool)> callback);

    // -- the rewarded video's events --
    void HandleRewardBasedVideoLoaded(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoOpened(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoStarted(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoLeftApplication(const void* sender, const AdEventArgs& args);
    void HandleRewardBasedVideoCompleted(const void* sender, const AdEventArgs& args);
    // -- the banner's events --
    void HandleAdLoaded(const void* sender, const AdEventArgs& args);
    void HandleAdFailedToLoad(const void* sender, const AdEventArgs& args);
    void HandleAdOpened(const void* sender, const AdEventArgs& args);
    void HandleAdClosed(const void* sender, const AdEventArgs& args);
    void HandleAdLeftApplication(const void* sender, const AdEventArgs& args);

    void Awake() override;
    /// Keeps the running scene's view below the banner while one shows.
    void Update() override;
    void OnDestroy() override;
    AdManager();
    ~AdManager() override;

  private:
    // After a failed load: the probe, then, when connected, the advert again after its wait.
    void RetryAfterFailure(bool banner, double retryAfter);
    Routine RetryLater(bool banner, double delay);
    void Retry(bool banner);

    std::unique_ptr<BannerView> bannerView;
    bool bannerShown_ = false;
    // Failed loads in a row of each advert; a load that succeeds starts over.
    int bannerFailures_ = 0, videoFailures_ = 0;
};

}  // namespace zv
