/*
 * Carries a ball over a screen change by taking its body off, lifting board and ball together, and
 * adding an equal body afterwards. The order is Leave, then Rise each frame until it returns
 * false, then Arrive, with Resume at each frame's start for a body still owed.
 */
#include "game/level/play/ScreenChange.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace zv {

void ScreenChange::Leave(GameObject& ball) {
    World& w = ball.world();
    if (auto* rb = ball.GetComponent<Rigidbody2D>(); rb && removedFrame_ < 0) {
        // The values must follow the order of Body's fields; two swapped floats would compile
        // unnoticed.
        body_ = {rb->bodyType(),      rb->mass(),        rb->gravityScale(),
                 rb->drag(),          rb->angularDrag(), rb->collisionDetectionMode(),
                 rb->freezeRotation()};
        w.Destroy(rb);
        removedFrame_ = w.frameCount();
    }
    active_ = true;
}

bool ScreenChange::Rise(World& world, Transform& board, Transform& ball, float speed) {
    Vec3 boardPos = board.position();
    // The board may pass the limit by part of one step: from -10.3 a rise of 0.4 ends at -9.9, and
    // the next call returns false.
    if (boardPos.y >= kViewBottom) return false;
    Vec3 ballPos = ball.position();
    const float rise = speed * world.deltaTime();
    boardPos.y += rise;
    ballPos.y += rise;
    board.SetPosition(boardPos);
    ball.SetPosition(ballPos);
    return true;
}

bool ScreenChange::BodyLeavingThisFrame(const World& world) const {
    return removedFrame_ == world.frameCount();
}

void ScreenChange::Arrive(GameObject& ball) {
    if (BodyLeavingThisFrame(ball.world()))
        pending_ = true;
    else if (!ball.GetComponent<Rigidbody2D>())
        AddBody(ball);
    removedFrame_ = -1;
    active_ = false;
}

void ScreenChange::Resume(GameObject& ball) {
    if (!pending_ || ball.GetComponent<Rigidbody2D>()) return;
    AddBody(ball);
    pending_ = false;
}

void ScreenChange::AddBody(GameObject& ball) const {
    // Velocity is not among the saved values, so none is given back here.
    auto* rb = ball.AddComponent<Rigidbody2D>();
    rb->SetBodyType(body_.type);
    rb->SetMass(body_.mass);
    rb->SetGravityScale(body_.gravityScale);
    rb->SetDrag(body_.drag);
    rb->SetAngularDrag(body_.angularDrag);
    rb->SetCollisionDetectionMode(body_.detection);
    rb->SetFreezeRotation(body_.freezeRotation);
}

}  // namespace zv
