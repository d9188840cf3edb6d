/*
 * Throws a bomb once and then waits for one of two ends. Update removes it without a blast when it
 * has fallen below kGoneBelow; OnCollisionEnter2D puts a blast in its place when it touches
 * something tagged as a spike, saw or tesla. Both ends destroy the spark made in Start as well as
 * the bomb.
 */
#include "game/level/boosts/Bomb.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/Constants.h"

namespace zv {

void Bomb::Start() {
    World& w = gameObject()->world();
    if (GameObject* s = w.Instantiate(Constants::BOMB_SPARCKS_PREFAB_PATH, &transform()))
        spark = s->GetComponent<ParticleSystem>();
    rb = gameObject()->GetComponent<Rigidbody2D>();
    // The throw can go to either side and up or down, but the torque is always positive, so the
    // bombs are all spun the same way.
    directionX = static_cast<float>(Random::Range(-10, 10));
    directionY = static_cast<float>(Random::Range(-20, 20));
    torque = static_cast<float>(Random::Range(10, 30));
    if (rb) {
        rb->AddForce({directionX, directionY}, ForceMode2D::Impulse);
        rb->AddTorque(torque, ForceMode2D::Force);
    }
}

void Bomb::Update() {
    if (transform().position().y >= kGoneBelow) return;
    World& w = gameObject()->world();
    if (spark) w.Destroy(spark->gameObject());
    w.Destroy(gameObject());
}

void Bomb::OnCollisionEnter2D(const Collision2D& collision) {
    if (!collision.gameObject) return;
    const GameObject& other = *collision.gameObject;
    // Walls, bumpers and other bombs carry none of these tags, so the bomb bounces on.
    if (!other.CompareTag(Constants::SPYKE_TAG) && !other.CompareTag(Constants::SAW_TAG) &&
        !other.CompareTag(Constants::TESLA_TAG))
        return;
    World& w = gameObject()->world();
    // Beside the bomb on the board, so that the blast scrolls with it in canvas units.
    w.Instantiate(Constants::BOMB_EXPLOSION_PREFAB_PATH, transform().position(), explosionR,
                  transform().parent());
    if (spark) w.Destroy(spark->gameObject());
    w.Destroy(gameObject());
}

}  // namespace zv
