#pragma once
#include <string>
#include <vector>

#include "game/level/hints/Level.h"

namespace zv {

/// The hint steps of every level from 2 to 50.
///
/// A level's solution is an ordered list of bumper positions; each step places the first
/// `bumpers` of them (after the board has been cleared) and applies its hazard operations in
/// order. Over a level's steps the count never falls, and once the last step has been given
/// every further call gives it again. Most levels' coordinates belong with their layouts
/// (the level file's "solution"); the table fixes its own for the few levels whose bumpers are
/// known exactly, and gives every level the length of its solution and, bumper by bumper,
/// whether its y is a board offset ('b') or a plain world y ('w').
class HintTable {
  public:
    using Operation = void (Level::*)();

    struct Step {
        /// How many of the solution's first bumpers this step places.
        int bumpers = 0;
        /// Hazard operations, in order.
        std::vector<Operation> hazards;
    };

    struct Entry {
        std::vector<Step> steps;
        /// One letter per solution bumper: 'b' board offset, 'w' world y.
        std::string kinds;
        /// The exact solution where the table fixes it; empty: the layout's.
        std::vector<Level::SolutionBumper> solution;
        int solutionLength() const { return static_cast<int>(kinds.size()); }
        /// The number of leading steps that only switch dangers off.
        int leadingDangerSteps() const;
    };

    /// Level `n`'s hint, or null outside 2..50.
    static const Entry* For(int n);
};

}  // namespace zv
