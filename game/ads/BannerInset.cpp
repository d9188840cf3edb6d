#include "game/ads/BannerInset.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdManager.h"
#include "platform/ads/BannerView.h"

namespace zv {

void BannerInset::OnEnable() {
    // At once, not from the next frame: a control shown under a banner must not be pressed
    // where the banner's bar now lies.
    if (height_ <= 0)
        if (auto* rt = gameObject()->GetComponent<RectTransform>()) {
            height_ = rt->sizeDelta().y;
            topY_ = rt->anchoredPosition().y + height_ * 0.5f;
        }
    Update();
}

void BannerInset::Update() {
    AdManager* ads = AdManager::instance.get();
    Apply(ads && ads->bannerShown());
}

void BannerInset::Apply(bool banner) {
    if (applied_ == static_cast<int>(banner) || height_ <= 0) return;
    applied_ = banner;
    auto* rt = gameObject()->GetComponent<RectTransform>();
    const float h = banner && slimHeight > 0 ? slimHeight : height_;
    const float top = banner ? topY_ - BannerView::kSmartBannerHeight : topY_;
    rt->SetSizeDelta({rt->sizeDelta().x, h});
    rt->SetAnchoredPosition({rt->anchoredPosition().x, top - h * 0.5f});
    const float s = h / height_;
    for (Transform* child : gameObject()->transform().children())
        child->SetLocalScale({s, s, 1});
}

}  // namespace zv
