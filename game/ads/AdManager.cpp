#include "game/ads/AdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace zv {

Ref<AdManager> AdManager::instance;

void AdManager::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().DontDestroyOnLoad(gameObject());
}

void AdManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

bool AdManager::IsRewardedVideoLoaded() const {
    // No advert is ever loaded until the advertising layer is in.
    return false;
}

Routine AdManager::CheckInternetConnection(std::function<void(bool)> callback) {
    // The probe's request is not made yet: report no connection, once, as a failed request
    // would, so that every online action takes its offline path.
    if (callback) callback(false);
    co_return;
}

}  // namespace zv
