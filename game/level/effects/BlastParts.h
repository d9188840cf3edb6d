#pragma once
#include "engine/core/Math.h"

namespace zv {

class GameObject;
class ParticleSystem;

/// Pieces the game's particle effects share: explosions and bomb blasts are a flash, a puff of
/// smoke and flying bits.
namespace blast {

/// A particle system on `obj` that emits only what it is told to (no rate, no loop), drawn with
/// the sprite at `sprite` (a soft dot when there is none).
ParticleSystem* AddParticles(GameObject* obj, const char* sprite);

/// A one-particle glow that swells and fades in 0.3 s, on a child of `parent`.
ParticleSystem* AddFlash(GameObject* parent, float size, Color color, Color fadeTo, float growFrom);

struct Smoke {
    int count = 10;
    float radius = 30;
    Vec2 speed{40, 140};     ///< min, max
    Vec2 lifetime{0.7f, 1};  ///< min, max
    Vec2 size{90, 170};      ///< min, max
    Color color{0.6f, 0.57f, 0.55f, 0.75f};
    float growTo = 1.8f;
};
/// A burst of smoke that rises a little and fades, on a child of `parent`.
ParticleSystem* AddSmoke(GameObject* parent, const Smoke& s);

}  // namespace blast
}  // namespace zv
