/*
 * Simulates particles on the CPU and draws them as sprites. Awake registers the component with its
 * world's ParticleSystems, which then drives Simulate; that ages, removes and moves the live
 * particles before it works out how many new ones are due and passes the number to Emit. Spawn
 * converts the object's pose and scale to world units once, at birth, so later moves of the object
 * leave existing particles alone. Draw reads the same list and applies the changes over lifetime
 * without storing them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystems.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/RenderContext.h"

namespace zv {

namespace {

const Sprite& SoftDot() {
    // Built at first use and shared by the systems that have no sprite. It is white so that a
    // particle's tint shows unchanged.
    static const std::shared_ptr<Sprite> dot =
        Sprite::Create({64, 64}, [](cairo_t* cr, double w, double h) {
            cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.6);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
        });
    return *dot;
}

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

float Pick(ParticleSystem::Range r) {
    return Random::Range(r.min, r.max);
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    if (system_) system_->Remove(this);
}

void ParticleSystem::Awake() {
    system_ = ParticleSystems::For(gameObject()->world());
    system_->Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDestroy() {
    // Dropping the pointer after removal keeps the destructor from removing this system a second
    // time.
    if (system_) system_->Remove(this);
    system_.reset();
}

void ParticleSystem::Play() {
    // A finished run whose last particles are still alive counts as playing, so this does nothing
    // until Simulate has cleared the flag.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    pending_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Particles over the limit are dropped, not postponed.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i)
        Spawn();
}

void ParticleSystem::Spawn() {
    // Random values are drawn in a fixed order; reordering these picks changes what a seeded run
    // produces.
    float lifetime = Pick(startLifetime);
    float speed = Pick(startSpeed);
    float size = Pick(startSize);
    if (!(lifetime > 0)) return;

    const Affine2D& m = transform().LocalToWorld();
    // The square root of the area scale gives one factor for uneven scaling too: 2 by 8 becomes 4.
    // The absolute value covers mirrored objects.
    float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    Vec2 up = m.ApplyVector({0, 1});
    float len = up.Length();
    // An object scaled to nothing has no up axis, so the world's is used.
    up = len > 0 ? up / len : Vec2{0, 1};
    Vec2 right{up.y, -up.x};

    Particle p;
    p.position = {m.tx, m.ty};
    Vec2 dir = up;
    switch (shape) {
        case Shape::Point: {
            float a = Random::Range(0.f, 360.f) * kDegToRad;
            dir = right * std::cos(a) + up * std::sin(a);
            break;
        }
        case Shape::Circle: {
            float a = Random::Range(0.f, 360.f) * kDegToRad;
            // A draw of 0.25 gives half the radius, the circle that encloses a quarter of the
            // area.
            float r = radius * std::sqrt(Random::value());  // even over the disc's area
            dir = right * std::cos(a) + up * std::sin(a);
            p.position += dir * (r * scale);
            break;
        }
        case Shape::Cone: {
            float off = Random::Range(-radius, radius);
            float a = Random::Range(-angle, angle) * kDegToRad;
            dir = up * std::cos(a) - right * std::sin(a);  // positive angles turn to the left
            p.position += right * (off * scale);
            break;
        }
    }
    p.velocity = dir * (speed * scale);
    p.lifetime = lifetime;
    p.size = size * scale;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    for (Particle& p : particles_)
        p.age += dt;
    // Expired particles go before emission so that their places count as free under maxParticles.
    // The survivors keep their order, which drawing oldest first relies on.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    Vec2 g = (system_ ? system_->gravity : Vec2{0, -9.81f}) * gravityModifier;
    for (Particle& p : particles_) {
        // Velocity changes first and the move uses the new value: from rest, a gravity of -10 over
        // 0.1 s gives a speed of -1 and a move of -0.1.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }

    if (isEmitting()) {
        // The minimum length makes each pass of the loop below use up some time, even with a
        // duration of zero.
        double loop = std::max(duration, 1e-3f);
        double from = time_, to = time_ + dt;
        int burstCount = 0;
        while (true) {
            double end = std::min(to, loop);
            // With a loop of 5 s, a rate of 10 and a step from 4.9 to 5.2, the first pass adds 1
            // and the second, from 0 to 0.2, adds 2.
            pending_ += static_cast<double>(rateOverTime) * (end - from);
            // A burst belongs to the loop time [from, end) it falls in: once per loop.
            for (const Burst& b : bursts)
                if (b.time >= from && b.time < end) burstCount += b.count;
            if (to < loop) {
                time_ = to;
                break;
            }
            if (!looping) {
                // Stopping exactly at the end makes isEmitting() false from here on.
                time_ = loop;
                break;
            }
            to -= loop;
            from = 0;
        }
        // The fraction carries over: at 0.16 particles a frame, the seventh frame reaches 1.12,
        // emits one and keeps 0.12.
        int n = static_cast<int>(pending_);
        pending_ -= n;
        Emit(burstCount + n);
    }
    // Checked after emission, so particles born in the final step still keep the run playing.
    if (playing_ && !isEmitting() && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.color;
    float t = p.lifetime > 0 ? Clamp(p.age / p.lifetime, 0, 1) : 1;
    return Mul(p.color, LerpColor(colorOverLifetime.start, colorOverLifetime.end, t));
}

float ParticleSystem::SizeOf(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.size;
    float t = p.lifetime > 0 ? Clamp(p.age / p.lifetime, 0, 1) : 1;
    // A particle of size 2 that shrinks from 1 to 0 is drawn at 1.5 after a quarter of its life.
    return p.size * Lerp(sizeOverLifetime.start, sizeOverLifetime.end, t);
}

void ParticleSystem::Draw(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Sprite& s = sprite ? *sprite : SoftDot();
    float aspect = s.size().x > 0 ? s.size().y / s.size().x : 1;
    const Affine2D world{};
    for (const Particle& p : particles_) {
        float size = SizeOf(p);
        if (!(size > 0)) continue;
        // The particle's size is its width, and the height follows the sprite's proportions: size
        // 2 with a 64 by 32 sprite draws 2 by 1, centred on the position.
        float h = size * aspect;
        ctx.DrawSprite(s, world, {p.position.x - size * 0.5f, p.position.y - h * 0.5f, size, h},
                       ColorOf(p));
    }
}

}  // namespace zv
