#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace zv {

class AdHost;
class Text;
class RectTransform;

/// The process-wide rewarded video. Once loaded, Show() plays it full screen for
/// "ads.video_seconds" with a countdown and a close button: closing early pays nothing;
/// watching to the end raises OnAdRewarded and OnAdCompleted, then OnAdClosed as the player
/// leaves (or by itself a moment later). Every event is raised on the game's thread, from the
/// engine's frame.
class RewardBasedVideoAd {
  public:
    /// The one rewarded video of the process.
    static RewardBasedVideoAd& Instance();

    AdEvent OnAdLoaded;
    AdEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdStarted;
    AdEvent OnAdRewarded;
    AdEvent OnAdClosed;
    AdEvent OnAdLeavingApplication;
    AdEvent OnAdCompleted;

    /// Loads a video for the request and unit id; the result comes as OnAdLoaded or
    /// OnAdFailedToLoad. A load under way is replaced.
    void LoadAd(const AdRequest& request, const std::string& unitId);
    /// A video is loaded and ready to show.
    bool IsLoaded() const;
    /// Plays the loaded video full screen; does nothing when none is loaded.
    void Show();

  private:
    void Close();
    RewardBasedVideoAd() = default;
    AdHost* Loader();
    void BuildScreen();
    void Tick();

    enum class State { Empty, Loading, Loaded, Showing };
    State state_ = State::Empty;
    Ref<AdHost> loader_;
    Ref<GameObject> screen_, ball_, endCard_;
    Ref<Text> countdown_;
    Ref<RectTransform> progress_;
    double shownAt_ = 0;
    double endedAt_ = 0;
    bool opened_ = false, rewarded_ = false;
    float savedTimeScale_ = 1;
    bool paused_ = false;
};

}  // namespace zv
