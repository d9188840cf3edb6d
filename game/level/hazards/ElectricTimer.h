#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

class AudioSource;
class BoxCollider2D;
class LineRenderer;

/// The rhythm of an electric barrier: dead for `delay` seconds, then live for 2 s (the arc is
/// drawn and the "tesla" collider is on), and so on. Each discharge plays the barrier's own
/// voice once at its start. A hint clears `on`: the barrier goes dark at once and stays so.
class ElectricTimer : public Behaviour {
  public:
    // -- scene --
    /// The barrier works; cleared by a hint.
    bool on = true;
    /// Seconds the barrier stays dead between discharges.
    float delay = 2;

    // -- state --
    /// Time in the current phase.
    float timer = 0;
    /// The barrier is live.
    bool electricityOn = false;
    /// The next discharge plays its sound.
    bool soundOn = true;
    /// The arc, the lethal area and the discharge voice, all on the barrier's own object.
    Ref<LineRenderer> lr;
    Ref<BoxCollider2D> col;
    Ref<AudioSource> audio;

    /// How long a discharge lasts.
    static constexpr float kLiveSeconds = 2.0f;

    void Awake() override;
    void Update() override;

  private:
    void SetLive(bool live);
};

}  // namespace zv
