/*
 * Turns the phase of an ElectricTimer into looks without writing anything back to it. Update picks
 * one alpha and one size for the glows from the phase, shows the idle line only while the barrier
 * is on but dead, and tints the posts. Charge supplies the swell that leads up to a discharge.
 */
#include "game/level/hazards/BarrierGlow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Image.h"
#include "game/level/hazards/ElectricTimer.h"

namespace zv {

float BarrierGlow::Charge() const {
    if (!barrier || !barrier->on) return 0;
    if (barrier->electricityOn) return 1;
    const float warn = std::min(kWarnSeconds, barrier->delay);
    // A delay of zero leaves no warning to ramp over, and the division below would be by zero.
    if (warn <= 0) return 1;
    // With a delay of 2 the warning lasts 1 s: timer 1.5 gives 1 - 0.5 / 1 = 0.5, while timer 0.5
    // gives -0.5, clamped to 0.
    return std::clamp(1 - (barrier->delay - barrier->timer) / warn, 0.f, 1.f);
}

void BarrierGlow::Update() {
    const bool off = !barrier || !barrier->on;
    const bool live = barrier && barrier->on && barrier->electricityOn;
    const float charge = Charge();
    // A flicker from the clock, not from the game's random source, so that looks never change
    // what the simulation draws.
    const double t = gameObject()->world().time();
    const float flicker = 0.5f + 0.5f * static_cast<float>(std::sin(t * 53.0) * std::sin(t * 31.0));
    float alpha, size;
    if (off) {
        alpha = 0;
        size = 0.6f;
    } else if (live) {
        alpha = 0.75f + 0.25f * flicker;
        size = 1.15f + 0.2f * flicker;
    } else {
        // Squaring holds the swell back until late: charge 0.5 gives c = 0.25.
        const float c = charge * charge;
        alpha = 0.22f + 0.6f * c * (0.7f + 0.3f * flicker);
        size = 0.7f + 0.45f * c;
    }
    for (auto& g : glows) {
        if (!g) continue;
        g->SetAlpha(alpha);
        g->transform().SetLocalScale({size, size, 1});
    }
    if (idleLine) idleLine->SetEnabled(!off && !live);
    const Color postColor = off ? Color{0.55f, 0.55f, 0.62f, 1} : Color::White();
    for (auto& p : posts)
        if (p) p->SetColor(postColor);
}

}  // namespace zv
