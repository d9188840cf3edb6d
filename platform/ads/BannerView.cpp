/*
 * Shows a house advert along the top or bottom edge and reports its progress through events. The
 * constructor builds a canvas that outlives scene changes, with its picture hidden; LoadAd runs
 * the network routine on that canvas's host and reveals the picture on success. A press opens the
 * store page, and the closing event waits until the game regains focus. Callbacks hold a plain
 * pointer to this banner, so Destroy detaches them before the object goes.
 */
#include "platform/ads/BannerView.h"

#include "engine/app/Browser.h"
#include "engine/app/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/ads/AdHost.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/HouseAdArt.h"

namespace zv {
namespace {
// Over every scene's own canvases, under a full-screen advert.
constexpr int kBannerSortingOrder = 900;
}  // namespace

BannerView::BannerView(std::string unitId, AdSize /*size*/, AdPosition position)
    : unitId_(std::move(unitId)), position_(position) {
    Build();
}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::Build() {
    World* w = World::Current();
    // Without a world the host stays null, and LoadAd then returns without an event.
    if (!w) return;
    GameObject* root = w->CreateObject("Ad Banner");
    w->KeepAcrossScenes(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kBannerSortingOrder;
    canvas->overlay = true;  // above the game's view, which the camera keeps below it
    host_ = root->AddComponent<AdHost>();
    host_->onFocus = [this](bool focused) {
        // Back from the page the banner opened.
        if (focused && leftApplication_) {
            leftApplication_ = false;
            OnAdClosed.Raise(this);
        }
    };

    GameObject* pic = GameObject::Create("Banner", &root->transform());
    auto* rt = pic->AddComponent<RectTransform>();
    const bool top = position_ == AdPosition::Top;
    // The anchors stretch the picture across the full width, and the pivot on the same edge makes
    // its height of 120 reach inwards.
    rt->SetAnchors({0, top ? 1.f : 0.f}, {1, top ? 1.f : 0.f});
    rt->SetPivot({0.5f, top ? 1.f : 0.f});
    rt->SetSizeDelta({0, kSmartBannerHeight});
    rt->SetAnchoredPosition({0, 0});
    auto* img = pic->AddComponent<Image>();
    img->sprite = HouseAdArt::Banner(Canvas::kWidth, kSmartBannerHeight);
    auto* button = pic->AddComponent<Button>();
    button->SetTargetGraphic(img);
    // The host is tested before `this` is touched, since the button's listener is not removed by
    // Destroy.
    button->AddListener([this, host = Ref<AdHost>(host_)] {
        if (host) Pressed();
    });
    pic->SetActive(false);  // shown once loaded
    root_ = root;
    picture_ = pic;
}

void BannerView::LoadAd(const AdRequest& /*request*/) {
    if (destroyed_ || !host_) return;
    // A new load replaces the one under way, so two results cannot arrive for one banner at once.
    host_->StopAllRoutines();
    host_->StartRoutine(AdNetwork::Load(
        AdNetwork::Format::Banner, [this](const std::string& error, double retryAfter) {
            if (error.empty()) {
                if (picture_) picture_->SetActive(true);
                OnAdLoaded.Raise(this);
            } else {
                // The fields are the reason, the reward's type and amount, which a banner leaves
                // blank, and the wait the network asked for.
                OnAdFailedToLoad.Raise(this, {error, "", 0, retryAfter});
            }
        }));
}

void BannerView::Pressed() {
    OnAdOpening.Raise(this);
    // A house advert leads to the game's own store page.
    if (Browser::OpenUrl(Settings::Get().String("store.page_url"))) {
        // Makes the next return of focus raise OnAdClosed once; other focus changes raise nothing.
        leftApplication_ = true;
        OnAdLeavingApplication.Raise(this);
    } else {
        OnAdClosed.Raise(this);
    }
}

void BannerView::SetHidden(bool hidden) {
    // When activeSelf equals `hidden` the state is the opposite of the one wanted, so only then is
    // it switched.
    if (root_ && !destroyed_ && root_->activeSelf() == hidden) root_->SetActive(!hidden);
}

void BannerView::Destroy() {
    // The destructor calls this again after an explicit Destroy, and the second call must do
    // nothing.
    if (destroyed_) return;
    destroyed_ = true;
    if (host_) {
        // Its handlers point at this banner: none may run again.
        host_->onFocus = nullptr;
        host_->StopAllRoutines();
    }
    if (root_) {
        root_->SetActive(false);
        root_->world().Destroy(root_.get());
    }
}

}  // namespace zv
