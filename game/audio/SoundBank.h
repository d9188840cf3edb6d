#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace zv {

/// Every sound of the game, synthesised in code: the sound registry's names ("background",
/// "button", "fire", ...), the bomb fuse "Sound/bombFuse", the electric barrier "barrier" and
/// the fireworks' "whistle1".."whistle4" and "bang1".."bang4". Mono float at 44100 Hz.
/// Meant for the game's one thread.
class SoundBank {
  public:
    /// The clip named `name`, shared by every caller; null, with one log line, for a name the
    /// bank does not know. It is synthesised when first needed (AudioClip::Later): the mixer
    /// makes it off the game's thread when a voice with a device holds it, and a reader of
    /// its samples makes it there and then.
    static std::shared_ptr<const AudioClip> Get(const std::string& name);
    /// Synthesises a fresh clip now, without the cache (tests and tools); null, logged, when
    /// unknown.
    static std::shared_ptr<const AudioClip> Synthesise(const std::string& name);
    /// Every name, in a fixed order.
    static std::vector<std::string> Names();
    /// True for the clips made to repeat seamlessly: the music, the fire, the gift's spin and
    /// the bomb fuse. The others are one-shots that start and end in silence.
    static bool Loops(const std::string& name);
};

}  // namespace zv
