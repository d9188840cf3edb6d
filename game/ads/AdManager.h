#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

/// The advert manager: the banner, the rewarded video of the hints and the connectivity probe.
class AdManager : public Behaviour {
  public:
    static Ref<AdManager> instance;

    /// Whether a rewarded video is loaded and ready to show.
    bool IsRewardedVideoLoaded() const;

    /// The connectivity probe: calls `callback` once, true when the network answered. Start it
    /// on the caller's own object, so that it ends with the caller.
    Routine CheckInternetConnection(std::function<void(bool)> callback);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zv
