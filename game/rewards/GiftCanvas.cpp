#include "game/rewards/GiftCanvas.h"

#include "engine/core/World.h"

namespace zv {

Ref<GiftCanvas> GiftCanvas::instance;

void GiftCanvas::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
}

void GiftCanvas::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void GiftCanvas::EnableGift() {
    if (gift) gift->SetActive(true);
}

}  // namespace zv
