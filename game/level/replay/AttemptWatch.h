#pragma once
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/level/replay/ReplayRecord.h"

namespace zv {

class Gameplay;
class World;

/// Watches a level scene for the ends of its attempts, once a frame (from a behaviour's Update
/// that runs after the level's own): a win when the goal's fireworks start, a loss when the
/// level controller reports it. The recorder and the player of records watch the same way, so
/// that both see an attempt end in the same frame.
class AttemptWatch {
  public:
    /// `camera` carries the level's Gameplay.
    explicit AttemptWatch(GameObject* camera);

    /// Looks at the scene in frame `frame`; gives the outcome when an attempt ended in it.
    std::optional<ReplayRecord::Outcome> Step(int frame);

    /// Attempts ended so far.
    int ended() const { return ended_; }

    /// A digest of every body in `world`: position, angle and speeds, bit for bit.
    static std::string BodiesDigest(World& world);

  private:
    Gameplay* gameplay() const;

    Ref<GameObject> camera_;
    bool won_ = false, lost_ = false;
    int ended_ = 0;
    // The ball (or bowling ball) in play, and where it was last seen or destroyed.
    std::string by_ = "ball";
    Vec2 lastAt_{};
};

}  // namespace zv
