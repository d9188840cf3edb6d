#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {

class ElectricTimer;
class Image;
class LineRenderer;

/// What the posts of an electric barrier show, so that a player can read its rhythm: a faint
/// standing glow while it is dead, a glow that swells and flickers over the last second before
/// a discharge, a bright crackle while it is live, and dull grey posts once it is switched off.
class BarrierGlow : public Behaviour {
  public:
    Ref<ElectricTimer> barrier;
    /// The glow over each post's tip.
    std::vector<Ref<Image>> glows;
    /// The posts themselves (dimmed when the barrier is off).
    std::vector<Ref<Image>> posts;
    /// The faint dotted line drawn between the posts while the barrier is dead.
    Ref<LineRenderer> idleLine;

    /// The warning before a discharge, in seconds (shorter when the delay is).
    static constexpr float kWarnSeconds = 1.0f;

    /// 0 at rest, rising to 1 at the moment of a discharge, 1 while live, 0 when off.
    float Charge() const;

    void Update() override;
};

}  // namespace zv
