#pragma once
#include "engine/core/Math.h"

namespace zv {

class GameObject;
class SoundSettings;
class Transform;

/// The speaker with its two switches (music, sound effects) as the menu and the pause layer
/// show them: `host` carries the SoundSettings; the buttons go under `parent` at the given
/// places (canvas units), `size` across. The crosses start as the switches stand now.
SoundSettings* AddSoundSwitches(GameObject* host, Transform* parent, Vec2 speaker, Vec2 music,
                                Vec2 sound, float size);

}  // namespace zv
