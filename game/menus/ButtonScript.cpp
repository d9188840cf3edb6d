/*
 * Adds a listener at start that plays the "button" sound, if its object has a Button.
 */
#include "game/menus/ButtonScript.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/GameSounds.h"

namespace zv {

void ButtonScript::Start() {
    button = gameObject()->GetComponent<Button>();
    if (button) button->AddListener([] { GameSounds::Play("button"); });
}

}  // namespace zv
