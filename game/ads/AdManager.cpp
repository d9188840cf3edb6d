/*
 * Drives the loading, showing and retrying of one banner and one rewarded video, and sets how far
 * below the top of the screen the camera draws. Awake subscribes to the video's events and then
 * asks for both adverts. A failed load goes through RetryAfterFailure, which probes the
 * connection, waits and loads again, while a successful one clears that advert's failure count.
 * The banner's loaded event also sets the flag from which Update takes the inset. Event handlers
 * and the probe's callback hold Ref handles and test them, as the manager may be gone when they
 * run.
 */
#include "game/ads/AdManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/app/Settings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Camera.h"
#include "game/base/GameEvents.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardBasedVideoAd.h"

namespace zv {
namespace {

// The game's advertising account; a settings file may name others ("ads.app_id", ...).
constexpr const char* kAppId = "zv-pub-4120839302716589~6091733402";
constexpr const char* kBannerUnitId = "zv-pub-4120839302716589/2913045127";
constexpr const char* kRewardedUnitId = "zv-pub-4120839302716589/8475120364";

// An empty setting counts as unset, so a settings file cannot blank an id.
std::string Id(const char* key, const char* fallback) {
    std::string v = Settings::Get().String(key);
    return v.empty() ? fallback : v;
}

/// Cancels the probe's request when its routine ends early, with its owner.
struct CancelOnExit {
    // Points at the routine's own variable, since the guard is made before the request is
    // assigned. The guard must be declared after that variable, so that it is destroyed first.
    std::shared_ptr<HttpRequest>* request;
    ~CancelOnExit() {
        if (*request && !(*request)->done()) (*request)->Cancel();
    }
};

// The handler is a template argument, so the lambda has just the Ref to capture.
template <void (AdManager::*Handler)(const void*, const AdEventArgs&)>
AdEvent::Handler Bind(AdManager* manager) {
    return [m = Ref<AdManager>(manager)](const void* sender, const AdEventArgs& args) {
        if (m) (m.get()->*Handler)(sender, args);
    };
}

}  // namespace

Ref<AdManager> AdManager::instance;

void AdManager::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());

    MobileAds::SetAppPauseDuringFullScreenAds(true);
    MobileAds::Initialize(Id("ads.app_id", kAppId));

    rewardBasedVideo = &RewardBasedVideoAd::Instance();
    // Subscribed before the first request, so that a load which finishes or fails at once still
    // reaches the handlers.
    rewardBasedVideo->OnAdLoaded.Subscribe(Bind<&AdManager::HandleRewardBasedVideoLoaded>(this));
    rewardBasedVideo->OnAdFailedToLoad.Subscribe(
        Bind<&AdManager::HandleRewardBasedVideoFailedToLoad>(this));
    rewardBasedVideo->OnAdOpening.Subscribe(Bind<&AdManager::HandleRewardBasedVideoOpened>(this));
    rewardBasedVideo->OnAdStarted.Subscribe(Bind<&AdManager::HandleRewardBasedVideoStarted>(this));
    rewardBasedVideo->OnAdRewarded.Subscribe(
        Bind<&AdManager::HandleRewardBasedVideoRewarded>(this));
    rewardBasedVideo->OnAdClosed.Subscribe(Bind<&AdManager::HandleRewardBasedVideoClosed>(this));
    rewardBasedVideo->OnAdLeavingApplication.Subscribe(
        Bind<&AdManager::HandleRewardBasedVideoLeftApplication>(this));
    rewardBasedVideo->OnAdCompleted.Subscribe(
        Bind<&AdManager::HandleRewardBasedVideoCompleted>(this));

    RequestRewardBasedVideo();
    RequestBanner();
}

namespace {
// One value per thread, empty at first: a hold set on one thread does not move the view of a
// manager updated on another. It lasts until HoldTopInset is called with no value.
std::optional<float>& HeldInset() {
    thread_local std::optional<float> held;
    return held;
}
}  // namespace

void AdManager::HoldTopInset(std::optional<float> inset) {
    HeldInset() = inset;
}

void AdManager::Update() {
    // The banner lies over the top of the screen: the game is drawn (and pressed) below it,
    // whole, rather than under it.
    const std::optional<float>& held = HeldInset();
    // A hold wins over the banner, even a hold of 0, which is why the optional itself is tested
    // and not its value. A banner that is still loading takes no room.
    if (Camera* cam = Camera::main())
        cam->topInset = held ? *held : bannerShown_ ? BannerView::kSmartBannerHeight : 0;
    // A game held drawn to the top would lie under the banner, its top bar out of reach.
    if (bannerView) bannerView->SetHidden(held && *held == 0);
}

void AdManager::OnDestroy() {
    // Another manager may have taken the static handle since, and this one going away must not
    // clear it.
    if (instance.get() == this) instance.reset();
    bannerView.reset();
}

// Both are defined here, where BannerView is a complete type, as deleting through the unique_ptr
// member requires.
AdManager::AdManager() = default;
AdManager::~AdManager() = default;

bool AdManager::NeedsNetwork() const {
    return !AdNetwork::Local();
}

bool AdManager::IsRewardedVideoLoaded() const {
    // Also false before Awake, while the pointer is still null.
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

AdRequest AdManager::CreateAdRequest() const {
    return AdRequest::Builder().Build();
}

void AdManager::RequestRewardBasedVideo() {
    if (rewardBasedVideo)
        rewardBasedVideo->LoadAd(CreateAdRequest(), Id("ads.rewarded_unit_id", kRewardedUnitId));
}

void AdManager::RequestBanner() {
    bannerView.reset();  // the old banner leaves the screen before the new one is made
    // Cleared with the old banner, so the inset returns to 0 until the new one reports that it has
    // loaded.
    bannerShown_ = false;
    bannerView = std::make_unique<BannerView>(Id("ads.banner_unit_id", kBannerUnitId),
                                              AdSize::SmartBanner, AdPosition::Top);
    // These subscriptions belong to this one view, so they are made again for each new banner,
    // ahead of its LoadAd.
    bannerView->OnAdLoaded.Subscribe(Bind<&AdManager::HandleAdLoaded>(this));
    bannerView->OnAdFailedToLoad.Subscribe(Bind<&AdManager::HandleAdFailedToLoad>(this));
    bannerView->OnAdOpening.Subscribe(Bind<&AdManager::HandleAdOpened>(this));
    bannerView->OnAdClosed.Subscribe(Bind<&AdManager::HandleAdClosed>(this));
    bannerView->OnAdLeavingApplication.Subscribe(Bind<&AdManager::HandleAdLeftApplication>(this));
    bannerView->LoadAd(CreateAdRequest());
}

void AdManager::ShowRewardBasedVideo() {
    // Sent before the loaded check, so listeners hear of the request even when there is no video
    // to show.
    GameEvent<events::RewardedVideoShowing>::Send({});
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
}

Routine AdManager::CheckInternetConnection(std::function<void(bool)> callback) {
    const Settings& s = Settings::Get();
    std::shared_ptr<HttpRequest> request;
    CancelOnExit guard{&request};
    // No probe address set: there is no network to ask, and nothing is sent anywhere.
    if (HttpClient* client = HttpClient::Current(); client && !s.String("net.probe_url").empty()) {
        HttpRequestOptions o;
        o.url = s.String("net.probe_url");
        o.totalTimeout = s.Number("net.probe_timeout");
        // Connecting may not be given longer than the whole request: a total of 5 s with a connect
        // limit of 10 s makes both 5 s.
        o.connectTimeout = std::min(o.totalTimeout, s.Number("net.connect_timeout"));
        request = client->Send(std::move(o));
    }
    co_await request;
    // A null request, from having no client or no probe address, comes out as not connected.
    bool connected = request && request->ok();
    // An error status (a server failing, throttling, or a portal redirecting elsewhere) is no
    // sign that the services can be reached.
    if (connected && (request->status() < 200 || request->status() >= 300)) {
        Log::Print("the connectivity probe was answered HTTP " + std::to_string(request->status()) +
                   ": counted as no connection");
        connected = false;
    }
    if (callback) callback(connected);
}

double AdManager::RetryDelay(int failures, double retryAfter) {
    // The first failure is tried again at once; from the second on the wait doubles.
    double delay = 0;
    // Two failures give 2 s, nine give 256 s, and ten give 512 s, which the next line cuts to 300.
    // The exponent stops at 30, so a long run of failures cannot overflow.
    if (failures >= 2) delay = std::ldexp(1.0, std::min(failures - 1, 30));
    delay = std::min(delay, kMaxRetryDelay);
    // Applied last, as a floor: the network's own wait is not cut by kMaxRetryDelay, and a
    // negative one counts as 0.
    return std::max(delay, std::clamp(retryAfter, 0.0, AdNetwork::kMaxRetryAfter));
}

void AdManager::RetryAfterFailure(bool banner, double retryAfter) {
    int& failures = banner ? bannerFailures_ : videoFailures_;
    ++failures;
    // Copied, because the member may be raised or reset while the probe runs, and the delay
    // belongs to this failure.
    const int count = failures;
    StartRoutine(CheckInternetConnection([self = Ref<AdManager>(this), banner, count,
                                          retryAfter](bool connected) {
        if (!self || !connected) return;
        const double delay = RetryDelay(count, retryAfter);
        // Zero means a first failure for which the network asked no wait.
        if (delay <= 0) {
            self->Retry(banner);
            return;
        }
        Log::Print(std::string(banner ? "the banner" : "the rewarded video") + " failed to load " +
                   std::to_string(count) + (count == 1 ? " time" : " times in a row") +
                   ", next try in " + std::to_string(static_cast<long>(std::ceil(delay))) + " s");
        self->StartRoutine(self->RetryLater(banner, delay));
    }));
}

Routine AdManager::RetryLater(bool banner, double delay) {
    co_await WaitForSecondsRealtime(static_cast<float>(delay));
    Retry(banner);
}

// The state is looked at again after the probe and the wait, since another load may have succeeded
// meanwhile; RequestBanner would take a showing banner off the screen.
void AdManager::Retry(bool banner) {
    if (banner) {
        if (!bannerShown_) RequestBanner();
    } else if (!IsRewardedVideoLoaded()) {
        RequestRewardBasedVideo();
    }
}

void AdManager::HandleRewardBasedVideoLoaded(const void*, const AdEventArgs&) {
    videoFailures_ = 0;
}

void AdManager::HandleRewardBasedVideoFailedToLoad(const void*, const AdEventArgs& args) {
    RetryAfterFailure(false, args.retryAfterSeconds);
}

void AdManager::HandleRewardBasedVideoOpened(const void*, const AdEventArgs&) {}

void AdManager::HandleRewardBasedVideoStarted(const void*, const AdEventArgs&) {}

void AdManager::HandleRewardBasedVideoRewarded(const void*, const AdEventArgs&) {
    // The reward hangs on this event alone; the closed and completed handlers send none.
    GameEvent<events::RewardedVideoRewarded>::Send({});
}

void AdManager::HandleRewardBasedVideoClosed(const void*, const AdEventArgs&) {
    // The next video is asked for on closing, whether or not a reward was given.
    RequestRewardBasedVideo();
}

void AdManager::HandleRewardBasedVideoLeftApplication(const void*, const AdEventArgs&) {}

void AdManager::HandleRewardBasedVideoCompleted(const void*, const AdEventArgs&) {}

void AdManager::HandleAdLoaded(const void*, const AdEventArgs&) {
    bannerShown_ = true;
    bannerFailures_ = 0;
    Log::Print("HandleAdLoaded event received");
}

// bannerShown_ is left as it is: if a banner was already showing in this view, its inset stays and
// Retry does not replace it.
void AdManager::HandleAdFailedToLoad(const void*, const AdEventArgs& args) {
    RetryAfterFailure(true, args.retryAfterSeconds);
}

void AdManager::HandleAdOpened(const void*, const AdEventArgs&) {
    Log::Print("HandleAdOpened event received");
}

void AdManager::HandleAdClosed(const void*, const AdEventArgs&) {
    Log::Print("HandleAdClosed event received");
}

void AdManager::HandleAdLeftApplication(const void*, const AdEventArgs&) {
    Log::Print("HandleAdLeftApplication event received");
}

}  // namespace zv
