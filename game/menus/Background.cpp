/*
 * Switches off the linked buy offer on each pointer press.
 */
#include "game/menus/Background.h"

namespace zv {

void Background::OnPointerDown(const PointerEventData&) {
    if (unlockbutton) unlockbutton->SetActive(false);
}

}  // namespace zv
