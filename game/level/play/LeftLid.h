#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace zv {

/// The goal's left lid: closed for `open` seconds, then slides out 1 canvas unit per frame to
/// its open place, stays open for `close` seconds, slides back, and so on. It plays "lid" at the
/// start of each movement.
class LeftLid : public Behaviour {
  public:
    /// Closed and open local x.
    float positionXon = -67, positionXoff = -192;
    Vec3 position;
    float seconds = 0;
    /// In the closed phase.
    bool on = true;
    /// Seconds closed before opening, and open before closing.
    float open = 0, close = 0;
    /// The lid runs.
    bool moving = true;
    /// The next movement still has to play its sound.
    bool sound = true;

    void Start() override;
    void Update() override;
};

}  // namespace zv
