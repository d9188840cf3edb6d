#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace zv {

class Sprite;
class ParticleSystems;

/// CPU particles in world space: emitted from the object's pose (and then left behind when it
/// moves), moved by their speed and the gravity, drawn oldest first as tinted sprites. Sizes,
/// speeds and the shape's radius are in the object's local units (so they scale with it);
/// lifetimes and times are seconds of game time. The spread comes from zv::Random, so a seeded
/// run repeats. Advanced by the world's ParticleSystems at Phase::Late.
class ParticleSystem : public Drawable {
  public:
    /// A value picked uniformly from [min, max] for each particle.
    struct Range {
        float min = 1, max = 1;
    };
    enum class Shape {
        Point,   ///< from the origin, in every direction
        Circle,  ///< from anywhere inside `radius`, outwards
        Cone     ///< from a base `radius` wide either side, within `angle` of the up axis
    };
    /// `count` particles at `time` seconds into each loop.
    struct Burst {
        float time = 0;
        int count = 1;
    };
    /// A particle's colour over its life runs from `start` to `end` (alpha too), multiplying
    /// its start colour.
    struct ColorOverLifetime {
        bool enabled = false;
        Color start = Color::White();
        Color end = Color::White();
    };
    /// A particle's size over its life is multiplied by `start` .. `end`.
    struct SizeOverLifetime {
        bool enabled = false;
        float start = 1, end = 1;
    };
    struct Particle {
        Vec2 position;  ///< world units
        Vec2 velocity;  ///< world units per second
        float age = 0, lifetime = 1;
        float size = 1;  ///< world units, before the size over lifetime
        Color color;     ///< the start colour
    };

    // -- main --
    float duration = 5;  ///< seconds of one loop of emission
    bool looping = true;
    bool playOnAwake = true;
    Range startLifetime{5, 5};
    Range startSpeed{5, 5};
    Range startSize{1, 1};
    Color startColor = Color::White();
    float gravityModifier = 0;  ///< times the world's particle gravity
    int maxParticles = 1000;
    // -- emission --
    float rateOverTime = 10;  ///< particles per second
    std::vector<Burst> bursts;
    // -- shape --
    Shape shape = Shape::Cone;
    float radius = 1;  ///< the circle's radius; half the cone's base
    float angle = 25;  ///< the cone's half angle in degrees
    // -- over lifetime --
    ColorOverLifetime colorOverLifetime;
    SizeOverLifetime sizeOverLifetime;
    /// What each particle shows; null draws a soft round dot.
    std::shared_ptr<Sprite> sprite;

    ~ParticleSystem() override;

    /// Starts emitting from the start of a loop (nothing when already playing).
    void Play();
    /// Stops emitting; the live particles live out their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now, playing or not (up to maxParticles).
    void Emit(int count);
    /// Played, not stopped, and not a finished run (a run that does not loop finishes when its
    /// duration is over and its last particle has died).
    bool isPlaying() const { return playing_; }
    /// New particles are being made.
    bool isEmitting() const { return playing_ && (looping || time_ < duration); }
    /// Emitting, or particles still alive.
    bool isAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Seconds into the current loop.
    float time() const { return static_cast<float>(time_); }

    /// Advances the particles by `dt` seconds and emits what the time asks for. The world's
    /// ParticleSystems calls it once per frame.
    void Simulate(float dt);
    /// The colour and size a particle is drawn with now.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void Awake() override;
    void OnDestroy() override;
    void Draw(RenderContext& ctx) override;

  private:
    void Spawn();

    std::shared_ptr<ParticleSystems> system_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    double time_ = 0;
    double pending_ = 0;  // fraction of a particle owed by the rate
};

}  // namespace zv
