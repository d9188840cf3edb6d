/*
 * Moves the panel's two texts between two heights, and only when the video button's state differs
 * from the last layout.
 */
#include "game/level/play/LostPanel.h"

#include "engine/ui/RectTransform.h"

namespace zv {

namespace {
RectTransform* RectOf(const Ref<GameObject>& o) {
    return o ? o->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void LostPanel::Update() {
    RectTransform* t = RectOf(title);
    RectTransform* h = RectOf(hint);
    if (!t || !h) return;
    // The first heights are kept and each shift is added to them, so changes do not pile up: a
    // title at 300 goes to 40 and back to 300.
    if (laidOut_ < 0) {
        titleY_ = t->anchoredPosition().y;
        hintY_ = h->anchoredPosition().y;
    }
    const int video = watchVideo && watchVideo->activeSelf() ? 1 : 0;
    if (video == laidOut_) return;
    laidOut_ = video;
    const float shift = video ? 0.f : shiftWithoutVideo;
    t->SetAnchoredPosition({t->anchoredPosition().x, titleY_ + shift});
    h->SetAnchoredPosition({h->anchoredPosition().x, hintY_ + shift});
}

}  // namespace zv
