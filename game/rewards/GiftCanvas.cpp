/*
 * Keeps the current gift holder reachable through instance and shows its box when a GiftOffered
 * event arrives.
 */
#include "game/rewards/GiftCanvas.h"

#include "engine/core/World.h"
#include "game/base/GameEvents.h"

namespace zv {

Ref<GiftCanvas> GiftCanvas::instance;

void GiftCanvas::Awake() {
    instance = this;
    GameEvent<events::GiftOffered>::Listen(this, [this](const auto&) {
        if (instance.get() == this) EnableGift();
    });
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
}

void GiftCanvas::OnDestroy() {
    // A holder that has since been replaced must not clear its successor's reference.
    if (instance.get() == this) instance.reset();
}

void GiftCanvas::EnableGift() {
    if (gift) gift->SetActive(true);
}

}  // namespace zv
