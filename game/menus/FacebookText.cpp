/*
 * Deactivates its own object on pointer down, whatever the event holds.
 */
#include "game/menus/FacebookText.h"

#include "engine/core/GameObject.h"

namespace zv {

void FacebookText::OnPointerDown(const PointerEventData&) {
    gameObject()->SetActive(false);
}

}  // namespace zv
