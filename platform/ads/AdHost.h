#pragma once
#include <functional>

#include "engine/core/Component.h"

namespace zv {

/// The scene object behind an advert: it owns the advert's loads (routines end with it) and
/// brings the advert's per-frame work and the application's focus into the engine's frame, so
/// that every advert event is raised on the game's thread.
class AdHost : public Behaviour {
  public:
    std::function<void()> onUpdate;
    std::function<void(bool focused)> onFocus;

    void Update() override {
        if (onUpdate) onUpdate();
    }
    void OnApplicationFocus(bool focused) override {
        if (onFocus) onFocus(focused);
    }
};

}  // namespace zv
