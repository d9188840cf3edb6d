// The prefabs of the bomb boost: a bomb's burning fuse and its blast. Both are laid out in the
// units of what they are put under: the fuse under a bomb (half-scale board units, the fuse's
// tip at the top-right of the bomb picture), the blast under the board (canvas units).
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "game/base/Constants.h"
#include "game/level/boosts/BombExplosion.h"
#include "game/level/effects/BlastParts.h"

namespace zv {

namespace {

ParticleSystem* AddSystem(GameObject* obj, const char* sprite) {
    return blast::AddParticles(obj, sprite);
}

// Where the bomb picture draws the end of its fuse, from the bomb's centre.
constexpr Vec3 kFuseTip{33, 32, 0};

GameObject* BuildBombSparcks(World& w) {
    GameObject* obj = w.CreateObject("BombSparcks");
    obj->transform().SetLocalPosition(kFuseTip);

    // The flame's flicker under the sparks.
    GameObject* glowObj = w.CreateObject("Flicker", &obj->transform());
    ParticleSystem* glow = AddSystem(glowObj, "Sprites/FX/glow");
    glow->looping = true;
    glow->duration = 1;
    glow->rateOverTime = 30;
    glow->shape = ParticleSystem::Shape::Point;
    glow->startSpeed = {0, 0};
    glow->startLifetime = {0.08f, 0.16f};
    glow->startSize = {46, 74};
    glow->startColor = {1.f, 0.7f, 0.25f, 0.85f};
    glow->colorOverLifetime = {true, Color::White(), {1.f, 0.3f, 0.1f, 0.f}};
    glow->maxParticles = 8;

    ParticleSystem* sparks = AddSystem(obj, "Sprites/FX/spark");
    sparks->looping = true;
    sparks->duration = 1;
    sparks->rateOverTime = 45;
    sparks->shape = ParticleSystem::Shape::Cone;
    sparks->radius = 3;
    sparks->angle = 70;
    sparks->startSpeed = {60, 190};
    sparks->startLifetime = {0.18f, 0.38f};
    sparks->startSize = {12, 24};
    sparks->gravityModifier = 0.35f;
    sparks->startColor = {1.f, 0.92f, 0.55f, 1.f};
    sparks->colorOverLifetime = {true, Color::White(), {1.f, 0.35f, 0.08f, 0.f}};
    sparks->sizeOverLifetime = {true, 1.f, 0.3f};
    sparks->maxParticles = 30;
    return obj;
}

GameObject* BuildBombExplosion(World& w) {
    GameObject* obj = w.CreateObject("BombExplosion");

    blast::AddFlash(obj, 340, {1.f, 0.92f, 0.6f, 1.f}, {1.f, 0.35f, 0.1f, 0.f}, 0.5f);
    blast::Smoke smoke;
    smoke.count = 7;
    smoke.radius = 18;
    smoke.speed = {30, 100};
    smoke.lifetime = {0.6f, 1.1f};
    smoke.size = {60, 120};
    smoke.color = {0.45f, 0.42f, 0.45f, 0.7f};
    smoke.growTo = 1.7f;
    blast::AddSmoke(obj, smoke);

    ParticleSystem* shards = AddSystem(obj, "Sprites/FX/spark");
    shards->duration = 1;
    shards->bursts = {{0, 34}};
    shards->shape = ParticleSystem::Shape::Point;
    shards->startSpeed = {260, 700};
    shards->startLifetime = {0.35f, 0.7f};
    shards->startSize = {20, 36};
    shards->gravityModifier = 0.8f;
    shards->startColor = {1.f, 0.88f, 0.45f, 1.f};
    shards->colorOverLifetime = {true, Color::White(), {1.f, 0.3f, 0.05f, 0.f}};
    shards->sizeOverLifetime = {true, 1.f, 0.4f};

    obj->AddComponent<BombExplosion>();
    return obj;
}

[[maybe_unused]] const int kBombSparcks =
    RegisterPrefab(Constants::BOMB_SPARCKS_PREFAB_PATH, BuildBombSparcks);
[[maybe_unused]] const int kBombExplosion =
    RegisterPrefab(Constants::BOMB_EXPLOSION_PREFAB_PATH, BuildBombExplosion);

}  // namespace

}  // namespace zv
