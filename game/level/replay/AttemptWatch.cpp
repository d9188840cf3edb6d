/*
 * Detects the frame in which an attempt ends and describes how it ended. Each Step notes where the
 * ball is, then compares the win and loss flags with those of the step before; a flag that has
 * just risen yields an outcome. Step must therefore run every frame, or the last known position
 * and the ending frame would be off. The digest of all bodies lets two runs be compared without
 * storing their states.
 */
#include "game/level/replay/AttemptWatch.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/base/Constants.h"
#include "game/level/play/Gameplay.h"
#include "game/level/play/Timer.h"
#include "game/level/play/Win.h"
#include "game/level/play/WinStars.h"

namespace zv {

namespace {

template <class T>
T* On(const Ref<GameObject>& obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

/// The stars an attempt earns by the bumpers it used, as the result panel rates it.
int StarsFor(int bumpers, int forThreeStars) {
    if (bumpers <= forThreeStars) return 3;
    return bumpers == forThreeStars + 1 ? 2 : 1;
}

}  // namespace

AttemptWatch::AttemptWatch(GameObject* camera) : camera_(camera) {}

Gameplay* AttemptWatch::gameplay() const {
    return On<Gameplay>(camera_);
}

std::optional<ReplayRecord::Outcome> AttemptWatch::Step(int frame) {
    Gameplay* g = gameplay();
    if (!g) return std::nullopt;
    World& w = g->gameObject()->world();
    // Noted every frame because the ball may be gone by the time the attempt ends; the last values
    // then stay.
    if (GameObject* ball = w.FindWithTag(Constants::BALL_TAG)) {
        by_ = "ball";
        lastAt_ = ball->transform().position().xy();
    } else if (GameObject* bowling = w.FindWithTag(Constants::BOWLING_BALL_TAG)) {
        by_ = "bowlingBall";
        lastAt_ = bowling->transform().position().xy();
    }

    Win* win = On<Win>(g->win);
    const bool wonNow = win && win->fireworcksActive;
    const bool lostNow = g->lose;
    std::optional<ReplayRecord::Outcome> out;
    // Only a rising flag counts, so fireworks that stay on give one outcome. The flag must drop
    // before the same kind of ending is reported again. If both rise in one frame, it is a single
    // attempt and counts as won.
    if ((wonNow && !won_) || (lostNow && !lost_)) {
        ReplayRecord::Outcome o;
        o.won = wonNow && !won_;
        o.frame = frame;
        o.attempt = ++ended_;
        o.by = by_;
        o.at = lastAt_;
        if (o.won) {
            Timer* timer = win ? On<Timer>(win->timer) : nullptr;
            WinStars* stars = On<WinStars>(g->winStars);
            o.time = timer ? timer->currentTime : 0;
            o.stars = StarsFor(g->bumperCount, stars ? stars->bumpersForTreeStar : 0);
            // With no ball of either kind left in the scene, the values noted earlier are replaced
            // by a bomb's, if there is one.
            if (!w.FindWithTag(Constants::BALL_TAG) &&
                !w.FindWithTag(Constants::BOWLING_BALL_TAG)) {
                // The bombs' burst won: the one nearest the cup counts.
                const Vec2 cup = g->win->transform().position().xy();
                float best = std::numeric_limits<float>::max();
                for (GameObject* b : w.FindGameObjectsWithTag(Constants::BOMB_TAG)) {
                    const Vec2 at = b->transform().position().xy();
                    const float d = (at - cup).Length();
                    if (d < best) {
                        best = d;
                        o.by = "bomb";
                        o.at = at;
                    }
                }
            }
        }
        o.bodies = BodiesDigest(w);
        out = o;
    }
    won_ = wonNow;
    lost_ = lostNow;
    return out;
}

// Mixes six floats per body, byte by byte, by XOR and multiply in the manner of FNV-1a. The result
// depends on the order in which the bodies are visited, and on every bit: 0.0 and -0.0 give
// different digests.
std::string AttemptWatch::BodiesDigest(World& world) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            // Shifting takes the low byte first whatever the machine's byte order.
            h ^= (bits >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (Rigidbody2D* rb : world.FindObjectsOfType<Rigidbody2D>()) {
        const Vec2 p = rb->position(), v = rb->velocity();
        mix(p.x);
        mix(p.y);
        mix(rb->rotation());
        mix(v.x);
        mix(v.y);
        mix(rb->angularVelocity());
    }
    // Sixteen hex digits for 64 bits, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace zv
