#pragma once
#include <cstdint>

namespace zv {

/// A handle to one of the mixer's voices. A destroyed voice's slot is reused with a new
/// generation, so an old handle never reaches the voice that took its place: the mixer treats
/// it as a voice that does not exist. A default-constructed id names no voice.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 never names a voice

    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

}  // namespace zv
