// The effect prefabs of level play: the ball's fire, its explosion and the win's fireworks.
// Each is laid out in canvas units: the game instantiates them under the screen canvas (the
// fire then rides on the ball), so 96 units make one world unit and gravity, which particles
// take in world units, pulls at about 940 units per second squared.
#include <array>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "game/audio/SoundBank.h"
#include "game/base/Constants.h"
#include "game/level/effects/BlastParts.h"
#include "game/level/effects/Explosion.h"
#include "game/level/effects/Fire.h"
#include "game/level/effects/Fireworcks.h"

namespace zv {

namespace {

constexpr float kGravity = 9.81f * Constants::CANVAS_UNIT;  // canvas units per second squared

std::shared_ptr<Sprite> FxSprite(const char* path) {
    // Null draws the particle system's soft dot, so a missing picture still shows something.
    return Sprite::Find(path);
}

std::shared_ptr<const AudioClip> FireworksClip(const std::string& name) {
    return SoundBank::Get(name);
}

ParticleSystem* AddSystem(GameObject* obj, const char* sprite) {
    return blast::AddParticles(obj, sprite);
}

// -- fire --

GameObject* BuildFire(World& w) {
    GameObject* obj = w.CreateObject("Fire");
    obj->SetTag(Constants::FIRE_TAG);
    ParticleSystem* ps = AddSystem(obj, "Sprites/FX/flame");
    ps->looping = true;
    ps->duration = 1;
    ps->rateOverTime = 90;
    ps->shape = ParticleSystem::Shape::Circle;
    ps->radius = 24;
    ps->startSpeed = {15, 55};
    ps->startLifetime = {0.3f, 0.55f};
    ps->startSize = {56, 92};
    ps->gravityModifier = -0.15f;  // flames rise
    ps->startColor = {1.f, 0.8f, 0.36f, 1.f};
    ps->colorOverLifetime = {true, Color::White(), {1.f, 0.32f, 0.1f, 0.f}};
    ps->sizeOverLifetime = {true, 1.f, 0.3f};
    ps->maxParticles = 120;
    obj->AddComponent<Fire>();
    return obj;
}

// -- explosion --

GameObject* BuildExplosion(World& w) {
    GameObject* obj = w.CreateObject("Explosion");
    obj->SetTag(Constants::EXPLOSION_TAG);

    // The flash first, so that shards and smoke are drawn over it.
    blast::AddFlash(obj, 380, {1.f, 0.9f, 0.6f, 1.f}, {1.f, 0.4f, 0.1f, 0.f}, 0.6f);
    blast::AddSmoke(obj, {});

    ParticleSystem* shards = obj->AddComponent<ParticleSystem>();
    shards->sprite = FxSprite("Sprites/FX/shard");
    shards->looping = false;
    shards->duration = 1;
    shards->rateOverTime = 0;
    shards->bursts = {{0, 34}};
    shards->shape = ParticleSystem::Shape::Point;
    shards->startSpeed = {350, 900};
    shards->startLifetime = {0.5f, 0.9f};
    shards->startSize = {22, 44};
    shards->gravityModifier = 1;
    shards->startColor = {1.f, 0.82f, 0.48f, 1.f};
    shards->colorOverLifetime = {true, Color::White(), {1.f, 0.35f, 0.1f, 0.f}};

    obj->AddComponent<Explosion>();
    return obj;
}

// -- fireworks --

struct Shot {
    float x, burstY;  // canvas units from the screen's centre
    Color color;
};

// Rocket k rises from the bottom edge from k s after the win and bursts a second later, with
// its whistle and its bang.
constexpr std::array<Shot, 4> kShots{{
    {-260, 330, {1.f, 0.3f, 0.3f, 1.f}},
    {230, 470, {1.f, 0.82f, 0.25f, 1.f}},
    {-60, 180, {0.35f, 0.9f, 1.f, 1.f}},
    {300, 560, {0.95f, 0.4f, 1.f, 1.f}},
}};
constexpr float kLaunchY = -960;

GameObject* BuildFireworcks(World& w) {
    GameObject* obj = w.CreateObject("Fireworcks");
    obj->SetTag(Constants::FIREWORCKS_TAG);

    // Its own system: a slow gold glitter over the middle of the screen while the show runs.
    ParticleSystem* glitter = AddSystem(obj, "Sprites/FX/glow");
    glitter->duration = 5.5f;
    glitter->rateOverTime = 20;
    glitter->shape = ParticleSystem::Shape::Circle;
    glitter->radius = 480;
    glitter->startSpeed = {10, 40};
    glitter->startLifetime = {0.8f, 1.8f};
    glitter->startSize = {10, 22};
    glitter->gravityModifier = 0.03f;
    glitter->startColor = {1.f, 0.9f, 0.55f, 0.9f};
    glitter->colorOverLifetime = {true, Color::White(), {1.f, 1.f, 1.f, 0.f}};

    for (size_t k = 0; k < kShots.size(); ++k) {
        const Shot& s = kShots[k];
        const float launch = 1.f + static_cast<float>(k);

        // The rocket: a streak of sparks thrown up at speeds that carry the fastest to the
        // burst point in one second, the slower ones trailing below it.
        GameObject* rocketObj = w.CreateObject("Rocket", &obj->transform());
        rocketObj->transform().SetLocalPosition({s.x, kLaunchY, 0});
        ParticleSystem* rocket = AddSystem(rocketObj, "Sprites/FX/spark");
        rocket->duration = 7;
        rocket->bursts = {{launch, 14}};
        rocket->shape = ParticleSystem::Shape::Cone;
        rocket->radius = 0;
        rocket->angle = 0;
        const float rise = s.burstY - kLaunchY;
        const float top = rise + kGravity * 0.5f;
        rocket->startSpeed = {top - 320, top};
        rocket->startLifetime = {1.f, 1.f};
        rocket->startSize = {10, 18};
        rocket->gravityModifier = 1;
        rocket->startColor = {1.f, 0.95f, 0.8f, 1.f};
        rocket->colorOverLifetime = {true, {1.f, 1.f, 1.f, 0.3f}, Color::White()};

        GameObject* burstObj = w.CreateObject("Burst", &obj->transform());
        burstObj->transform().SetLocalPosition({s.x, s.burstY, 0});

        ParticleSystem* glow = AddSystem(burstObj, "Sprites/FX/glow");
        glow->duration = 7;
        glow->bursts = {{launch + 1, 1}};
        glow->startSpeed = {0, 0};
        glow->startLifetime = {0.4f, 0.4f};
        glow->startSize = {420, 420};
        glow->startColor = s.color;
        glow->colorOverLifetime = {true, Color::White(), {1.f, 1.f, 1.f, 0.f}};
        glow->sizeOverLifetime = {true, 0.5f, 1.2f};

        GameObject* sparkObj = w.CreateObject("Sparks", &burstObj->transform());
        ParticleSystem* sparks = AddSystem(sparkObj, "Sprites/FX/spark");
        sparks->duration = 7;
        sparks->bursts = {{launch + 1, 90}};
        sparks->shape = ParticleSystem::Shape::Point;
        sparks->startSpeed = {250, 600};
        sparks->startLifetime = {0.9f, 1.6f};
        sparks->startSize = {20, 34};
        sparks->gravityModifier = 0.25f;
        sparks->startColor = s.color;
        sparks->colorOverLifetime = {true, Color::White(), {1.f, 1.f, 1.f, 0.f}};
        sparks->sizeOverLifetime = {true, 1.f, 0.3f};
    }

    auto* show = obj->AddComponent<Fireworcks>();
    for (int i = 1; i <= 4; ++i) {
        auto* whistle = obj->AddComponent<AudioSource>();
        whistle->SetClip(FireworksClip("whistle" + std::to_string(i)));
        show->wistles.emplace_back(whistle);
        auto* bang = obj->AddComponent<AudioSource>();
        bang->SetClip(FireworksClip("bang" + std::to_string(i)));
        show->explosions.emplace_back(bang);
    }
    return obj;
}

[[maybe_unused]] const int kFire = RegisterPrefab(Constants::FIRE_PREFAB_PATH, BuildFire);
[[maybe_unused]] const int kExplosion =
    RegisterPrefab(Constants::EXPLOSION_PREFAB_PATH, BuildExplosion);
[[maybe_unused]] const int kFireworcks =
    RegisterPrefab(Constants::FIREWORCKS_PREFAB_PATH, BuildFireworcks);

}  // namespace

}  // namespace zv
