/*
 * Slides the boost drawer by changing its width a little each frame. Activating the object starts
 * the opening, CloseRect turns it into a closing, and Update carries out whichever flag is set. At
 * the end of a closing the object deactivates itself, so the next activation begins afresh.
 */
#include "game/level/boosts/BoostRect.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GameEvents.h"
#include "game/level/play/Gameplay.h"

namespace zv {

void BoostRect::OnEnable() {
    rect = gameObject()->GetComponent<RectTransform>();
    // Only the width is animated; the height is taken over from the scene.
    const float height = rect ? rect->sizeDelta().y : 0.f;
    changeWidth = {minWidth, height};
    finalWidth = {maxWidth, height};
    if (rect) rect->SetSizeDelta(changeWidth);
    opened = true;
    closed = false;
}

void BoostRect::Update() {
    if (!rect) return;
    const float dt = gameObject()->world().deltaTime();
    if (opened) {
        if (rect->sizeDelta().x < maxWidth) {
            changeWidth.x += kSpeed * dt;
            rect->SetSizeDelta(changeWidth);
        } else {
            // A step can overshoot: at 0.05 seconds a frame the width runs from 80 to 330 in five
            // steps, and the next frame sets it to exactly 320.
            rect->SetSizeDelta(finalWidth);
            opened = false;
        }
    }
    if (closed) {
        if (rect->sizeDelta().x > minWidth) {
            changeWidth.x -= kSpeed * dt;
            rect->SetSizeDelta(changeWidth);
        } else {
            // A width that ended below minWidth needs no correction here, because OnEnable resets
            // it.
            closed = false;
            if (halfLeft) halfLeft->SetActive(false);
            if (openButton) openButton->SetActive(true);
            gameObject()->SetActive(false);
        }
    }
}

void BoostRect::CloseRect() {
    // A close while still opening wins: the drawer turns round instead of standing still with
    // both movements cancelling out.
    AnnouncePlay({events::PlayAction::Kind::Drawer, {}, nullptr, 0});
    opened = false;
    closed = true;
    Gameplay* g = gameplay ? gameplay->GetComponent<Gameplay>() : nullptr;
    // During an attempt the go button stays hidden; Boost sets playing before it closes the drawer
    // for this reason.
    if (goButton && !(g && g->playing)) goButton->SetActive(true);
}

}  // namespace zv
