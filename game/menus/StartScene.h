#pragma once
#include "engine/core/Math.h"

namespace zv {

/// The layout of the menu's level list: a trail of buttons winding up from level 1.
class StartScene {
  public:
    /// Buttons in the list: the shipped levels and the ones still to come.
    static constexpr int kButtons = 99;
    /// Level 1's height above the list's bottom, and the rise from one button to the next, in
    /// canvas units.
    static constexpr float kFirstY = 330;
    static constexpr float kSpacing = 290;
    /// How far the trail swings left and right.
    static constexpr float kSwing = 290;
    /// The extra rise above the last shipped level, where the sign for the levels still to come
    /// stands.
    static constexpr float kSignGap = 230;
    /// Where the opening scroll leaves the marker (world y).
    static constexpr float kMarkerLanding = -4;
    /// A level button's place, from the bottom centre of the list, when the shipped levels end
    /// at `lastShipped`.
    static Vec2 ButtonPosition(int level, int lastShipped);
};

}  // namespace zv
