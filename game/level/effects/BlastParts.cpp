/*
 * Builds the particle systems that make up a blast. AddParticles turns off the steady rate and
 * looping, so nothing appears until a caller sets bursts; AddFlash and AddSmoke each put such a
 * system on a new child object and give it one burst at time 0. They return the system so that the
 * caller can adjust it further.
 */
#include "game/level/effects/BlastParts.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"

namespace zv::blast {

ParticleSystem* AddParticles(GameObject* obj, const char* sprite) {
    auto* ps = obj->AddComponent<ParticleSystem>();
    // Null draws the particle system's soft dot, so a missing picture still shows something.
    ps->sprite = Sprite::Find(sprite);
    ps->rateOverTime = 0;
    ps->looping = false;
    return ps;
}

ParticleSystem* AddFlash(GameObject* parent, float size, Color color, Color fadeTo,
                         float growFrom) {
    GameObject* obj = GameObject::Create("Flash", &parent->transform());
    ParticleSystem* flash = AddParticles(obj, "Sprites/FX/glow");
    flash->duration = 1;
    flash->bursts = {{0, 1}};
    flash->startSpeed = {0, 0};
    flash->startLifetime = {0.3f, 0.3f};
    flash->startSize = {size, size};
    flash->startColor = color;
    flash->colorOverLifetime = {true, Color::White(), fadeTo};
    // Factors on the start size: with size 380 and growFrom 0.6 the glow swells from 228 to 494.
    flash->sizeOverLifetime = {true, growFrom, 1.3f};
    return flash;
}

ParticleSystem* AddSmoke(GameObject* parent, const Smoke& s) {
    GameObject* obj = GameObject::Create("Smoke", &parent->transform());
    ParticleSystem* smoke = AddParticles(obj, "Sprites/FX/smoke");
    smoke->duration = 1;
    smoke->bursts = {{0, s.count}};
    smoke->shape = ParticleSystem::Shape::Circle;
    smoke->radius = s.radius;
    smoke->startSpeed = {s.speed.x, s.speed.y};
    smoke->startLifetime = {s.lifetime.x, s.lifetime.y};
    smoke->startSize = {s.size.x, s.size.y};
    // Negative gravity lifts the smoke: at 96 units per world unit, about 47 units per second
    // squared upward.
    smoke->gravityModifier = -0.05f;
    smoke->startColor = s.color;
    smoke->colorOverLifetime = {true, Color::White(), {1.f, 1.f, 1.f, 0.f}};
    smoke->sizeOverLifetime = {true, 0.5f, s.growTo};
    return smoke;
}

}  // namespace zv::blast
