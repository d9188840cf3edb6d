#pragma once
#include "engine/core/Component.h"

namespace zv {

/// The level's hint controller: buys hint steps with rewarded videos and applies them.
class Level : public Behaviour {
  public:
    /// Every hint step of the level has been given.
    bool helpFinished = false;
};

}  // namespace zv
