/*
 * Finds the scene objects by tag once, then runs the screen change from the frame update and the
 * contact rules from the physics callback. A fall below the view's bottom sets scrollScreen, which
 * carries the change over later frames until Rise returns false; the ball is then placed, given a
 * new fire and handed to Arrive. On contact the other object's tag decides: hazards destroy the
 * ball, the goal ends play through Gameplay, and the rest only make a sound.
 */
#include "game/level/play/Ball.h"

#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/Constants.h"
#include "game/base/GameSounds.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {

constexpr float kReentryRight = 12.f;
constexpr float kReentryLeft = 8.f;
constexpr float kReentry = 10.f;

Gameplay* ControllerOf(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<Gameplay>() : nullptr;
}

}  // namespace

void Ball::Start() {
    World& w = gameObject()->world();
    gameplay = w.FindWithTag(Constants::MAIN_CAMERA_TAG);
    lockBall = w.FindWithTag(Constants::LOCK_BALL_TAG);
    boostButton = w.FindWithTag(Constants::BOOST_BUTTON_TAG);
    fastReplayButton = w.FindWithTag(Constants::FAST_REPLAY_BUTTON_TAG);
    scrollContainer = w.FindWithTag(Constants::SCROLL_CONTAINER_TAG);
    gearContainer = w.FindWithTag(Constants::GEAR_CONTAINER_TAG);
    fire = w.FindWithTag(Constants::FIRE_TAG);
    GameSounds::Play("fire");
}

void Ball::Update() {
    World& w = gameObject()->world();
    Transform& t = transform();

    screenChange_.Resume(*gameObject());

    if (t.position().y < kViewBottom) {
        if (fire) w.Destroy(fire.get());
        screenChange_.Leave(*gameObject());
        // The rise lifts the ball back above the view's bottom, where the position test no longer
        // holds, so this flag has to keep the change going.
        scrollScreen = true;
    } else if (!scrollScreen) {
        return;
    }
    if (!scrollContainer) return;

    Transform& board = scrollContainer->transform();
    // While this returns true the board is still on its way, and the placing below waits for a
    // later frame.
    if (screenChange_.Rise(w, board, t, kScreenChangeSpeed)) return;

    scrollPosition = board.position();
    ballPosition = t.position();
    scrollPosition.y = kViewBottom;
    // Right alone gives 12, left alone 8 and neither 10; with both set no branch applies and the
    // ball keeps its present height.
    if (right && !left)
        ballPosition.y = kReentryRight;
    else if (left && !right)
        ballPosition.y = kReentryLeft;
    else if (!left && !right)
        ballPosition.y = kReentry;
    if (gearContainer) ballPosition.x = gearContainer->transform().position().x;
    board.SetPosition(scrollPosition);
    t.SetPosition(ballPosition);

    fire = w.Instantiate(Constants::FIRE_PREFAB_PATH, t.parent());
    screenChange_.Arrive(*gameObject());
    scrollScreen = false;
}

void Ball::OnCollisionEnter2D(const Collision2D& collision) {
    if (!collision.gameObject) return;
    World& w = gameObject()->world();
    const std::string& tag = collision.gameObject->tag();

    if (tag == Constants::SPYKE_TAG || tag == Constants::SAW_TAG || tag == Constants::TESLA_TAG) {
        if (boostButton) boostButton->SetActive(false);
        if (fastReplayButton) fastReplayButton->SetActive(false);
        // Under the ball's canvas, so that the effect is drawn over the board in canvas units.
        w.Instantiate(Constants::EXPLOSION_PREFAB_PATH, transform().position(), explosionR,
                      transform().parent());
        GameSounds::Play("explosion");
        GameSounds::Stop("fire");
        // Comes last because the explosion above takes its position and parent from the ball.
        w.Destroy(gameObject());
    } else if (tag == Constants::BUMPER_TAG) {
        GameSounds::Play("boing");
    } else if (tag == Constants::WIN_TAG) {
        GameSounds::Play("bumperHit");
        Gameplay* g = ControllerOf(gameplay);
        if (g) {
            // With their edge colliders off, these can no longer be struck by a ball that has
            // reached the goal.
            for (auto& s : g->spykes)
                if (s)
                    if (auto* edge = s->GetComponent<EdgeCollider2D>()) edge->SetEnabled(false);
            g->playing = false;
        }
        if (fire)
            if (auto* ps = fire->GetComponent<ParticleSystem>()) ps->Stop();
        GameSounds::Stop("fire");
        if (lockBall)
            if (auto* edge = lockBall->GetComponent<EdgeCollider2D>()) edge->SetEnabled(true);
        if (auto* circle = gameObject()->GetComponent<CircleCollider2D>())
            circle->SetSharedMaterial(nullptr);
        // Each contact with the goal overwrites this, so it holds the place of the latest one.
        if (g) g->winBallPosition = transform().position();
    } else {
        GameSounds::Play("bumperHit");
    }
}

}  // namespace zv
