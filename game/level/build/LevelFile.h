#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// One level's layout as read from assets/levels/levelNN.json.
///
/// Units are world units. Positions on the board are board coordinates: x as in the world (the
/// board never moves sideways), y measured from the board's origin, which stands at world
/// height -10 when the lowest screen is in view. A one-screen board spans y 0..20 with its top
/// marker at 17.5; a two-screen board spans 0..40 with its top marker at 37.5 (the lower
/// screen is 0..20, the upper 20..40). Angles are degrees, counter-clockwise.
struct LevelData {
    struct Wall {
        enum class Kind { Chain, Box } kind = Kind::Chain;
        std::vector<Vec2> points;  ///< chain: the polyline (2+ points)
        Vec2 center;               ///< box
        Vec2 size;                 ///< box: full width and height
        float angle = 0;           ///< box
    };
    /// A strip of spikes; `width` along its length, teeth pointing up before the turn.
    struct Spike {
        Vec2 position;
        float width = 1;
        float angle = 0;
    };
    /// A spinning spiked wheel.
    struct SpikeWheel {
        Vec2 position;
        float radius = 0.6f;
    };
    struct Slide {
        float left = 0, right = 0;  ///< the corners' x
        float speed = 1;            ///< units per second
    };
    struct Saw {
        Vec2 position;  ///< board coordinates; inside a group: relative to the group's centre
        float radius = 0.6f;
    };
    struct SawGroup {
        int id = 1;  ///< the number the hint steps use ("saw group 1")
        Vec2 position;
        bool rotating = false;
        float rotationZ = 0;  ///< degrees per frame while rotating
        float angle = 0;      ///< the fixed angle held while not rotating
        std::optional<Slide> slide;
        std::vector<Saw> saws;
    };
    /// A gear gate: two pairs of toothed arms, one pair `spacing` above the other, each arm
    /// on a cog `radius` to the side of `position` and reaching `radius` to the middle, so
    /// that the shut arms meet at `position`.
    struct Gear {
        int id = 1;
        Vec2 position;
        float radius = 1;           ///< an arm's reach from its cog
        float angle = 0;            ///< the left arm's starting angle (0: shut)
        float turn = 90, wait = 1;  ///< older files' values; the rhythm below replaces them
        float spacing = 1.6f;       ///< between the upper and the lower pair
        float pause = 4;            ///< seconds at rest before each movement
        float step = 2;             ///< degrees a frame while moving
    };
    struct Barrier {
        int id = 1;
        Vec2 from, to;
        float delay = 2;  ///< seconds before each discharge
    };
    struct Cup {
        Vec2 position;
        std::optional<Slide> slide;
        bool lids = false;
        float lidOpen = 2, lidClose = 2;  ///< seconds closed before opening, open before closing
    };
    /// One solution bumper: x and either a board-relative offset (world y = board y + offset
    /// at the moment it is placed) or a plain world y.
    struct SolutionBumper {
        float x = 0;
        float y = 0;
        bool boardRelative = true;
    };

    int level = 0;
    int screens = 1;
    int bumperCount = 1;               ///< the allowance
    int bumpersForTreeStar = 1;        ///< the most bumpers that still earn three stars
    float dropX = 0;                   ///< the top marker's x: where the ball drops
    bool left = false, right = false;  ///< the re-entry choice
    float reentryX = 0;                ///< the re-entry marker's x
    std::vector<Wall> walls;
    Cup cup;
    std::vector<Spike> spikes;
    std::vector<Saw> saws;
    std::vector<SawGroup> sawGroups;
    std::vector<SpikeWheel> spikeWheels;
    std::vector<Gear> gears;
    std::vector<Barrier> barriers;
    std::vector<SolutionBumper> solution;
    /// The bumpers the hint places, where they are not `solution`: a level whose hint first
    /// switches dangers off keeps a solution that wins with them on, and a hint whose bumpers
    /// need them gone.
    std::vector<SolutionBumper> hint;
    /// Whether the file lists "hint" at all: an empty list is a hint that places no bumper
    /// (it only switches dangers off), while no list means the hint places `solution`.
    bool hintListed = false;

    const std::vector<SolutionBumper>& hintSolution() const { return hintListed ? hint : solution; }

    /// The top marker's board y.
    float topY() const { return screens == 2 ? 37.5f : 17.5f; }
    float boardHeight() const { return screens * 20.f; }
};

/// Reads level files. A file with an error is refused with one log line naming the file, the
/// field and what is wrong.
class LevelFile {
  public:
    /// What a file may hold at most: far more than any level needs, and little enough that a
    /// board is built and simulated quickly. A larger file or a longer list is refused.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxWalls = 200;
    static constexpr size_t kMaxPoints = 200;  ///< of one wall
    static constexpr size_t kMaxSpikes = 200;
    static constexpr size_t kMaxSaws = 100;  ///< loose, and in each group
    static constexpr size_t kMaxSawGroups = 50;
    static constexpr size_t kMaxSpikeWheels = 100;
    static constexpr size_t kMaxGears = 50;
    static constexpr size_t kMaxBarriers = 50;

    /// Parses JSON text; `name` is used in the error line.
    static std::optional<LevelData> Parse(const std::string& text, const std::string& name,
                                          std::string* error = nullptr);
    static std::optional<LevelData> Load(const std::string& path);
    /// levelNN.json for level n in Folder().
    static std::string PathFor(int level);
    /// The levels that have a file, in order.
    static std::vector<int> Available();
    /// The folder the level files are read from: $ZORVANE_LEVELS_DIR, else levels/ in the
    /// game's assets (Paths::AssetsDir: the installed ones, or the source tree's for a build).
    static std::string Folder();
};

}  // namespace zv
