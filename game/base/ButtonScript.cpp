/*
 * Adds the click sound to the Button beside it; with no Button, Start does nothing.
 */
#include "game/base/ButtonScript.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/base/GameSounds.h"

namespace zv {

void ButtonScript::Start() {
    button = gameObject()->GetComponent<Button>();
    if (button) button->AddListener([] { GameSounds::Play("button"); });
}

}  // namespace zv
