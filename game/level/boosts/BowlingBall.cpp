#include "game/level/boosts/BowlingBall.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/base/Constants.h"
#include "game/base/GameSounds.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {
// The board stands at its lowest screen at -10; a float that went through the canvas's
// scaling may miss that by a hair.
constexpr float kLowestTolerance = 0.01f;

bool AtLowestScreen(float boardY) {
    return boardY >= BowlingBall::kViewBottom - kLowestTolerance;
}

void ReportLoss(World& w) {
    if (auto* g = w.FindObjectOfType<Gameplay>()) g->lose = true;
}
}  // namespace

void BowlingBall::Start() {
    scrollContainer = gameObject()->world().FindWithTag(Constants::SCROLL_CONTAINER_TAG);
}

void BowlingBall::Update() {
    World& w = gameObject()->world();
    Transform& t = transform();
    screenChange_.Resume(*gameObject());
    if (t.position().y < kViewBottom) {
        if (!scrollScreen && scrollContainer &&
            AtLowestScreen(scrollContainer->transform().position().y)) {
            // Out of the lowest screen there is no screen left to follow it to: the attempt is
            // lost, as if it had met the floor's spikes.
            ReportLoss(w);
            w.Destroy(gameObject());
            return;
        }
        screenChange_.Leave(*gameObject());
        scrollScreen = true;
    } else if (!scrollScreen) {
        return;
    }
    if (!scrollContainer) return;
    Transform& board = scrollContainer->transform();
    if (screenChange_.Rise(w, board, t, kScreenChangeSpeed)) return;
    Vec3 boardPos = board.position();
    Vec3 ballPos = t.position();
    // The last step overshoots by a fraction of a frame's rise: settle the board on its lowest
    // screen (the ball keeps its place on it), so that the floor's spikes line up with the
    // view's edge and count as the lowest screen's.
    const float settle = kViewBottom - boardPos.y;
    boardPos.y = kViewBottom;
    ballPos.y += settle;
    board.SetPosition(boardPos);
    t.SetPosition(ballPos);
    screenChange_.Arrive(*gameObject());
    scrollScreen = false;
}

void BowlingBall::OnCollisionEnter2D(const Collision2D& collision) {
    GameSounds::Play("bumperHit");
    if (!collision.gameObject || !collision.gameObject->CompareTag(Constants::SPYKE_TAG)) return;
    if (!scrollContainer) return;
    const float boardY = scrollContainer->transform().position().y;
    if (std::fabs(boardY - kViewBottom) <= kLowestTolerance &&
        transform().position().y < kFloorSpikes) {
        World& w = gameObject()->world();
        ReportLoss(w);
        w.Destroy(gameObject());
    }
}

}  // namespace zv
