#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// The record of an attempt: everything the level scene's course depends on from its load to
/// the attempt's end, each action with the frame it happened in, and how the attempt ended.
/// Played back in the same level from the same seed, with the same actions at the same frames,
/// it is the same run, bit for bit.
///
/// Frames count from the level scene's load: frame 1 is the first frame the scene runs. An
/// action happens either before the frame's physics step (`late` false: the player's presses,
/// and whatever is done between frames) or after it (`late`: the hint steps a watched advert
/// pays for, which arrive among the frame's updates and routines).
///
/// A bumper's drag is kept as the finger's path, not just where the bumper ended: a bumper is a
/// body while it is dragged, and what it bumps into on the way leaves it moving and turning
/// afterwards; the board's scrolling is kept as the finger's path for the same reason (the
/// scroll view's glide after the release follows from it).
///
/// On disk a record is one JSON object (see ToJson): a few hundred bytes for an attempt whose
/// bumpers were placed without a long drag.
struct ReplayRecord {
    /// The format this game writes and the newest it reads.
    static constexpr int kFormat = 1;
    /// The longest attempt a record may hold (four hours of frames, pauses included).
    static constexpr int kMaxFrames = 4 * 3600 * 60;
    /// The largest record file read.
    static constexpr size_t kMaxBytes = 4 << 20;

    enum class Step {
        Place,        ///< a bumper put on the board at `point` (world)
        Press,        ///< the finger pressed bumper number `bumper` at `point` (world)
        Drag,         ///< ... moved to `point` (world)
        Release,      ///< ... let go
        ScrollBegin,  ///< the finger started scrolling the board at `point` (screen)
        ScrollDrag,   ///< ... moved to `point`
        ScrollEnd,    ///< ... let go (the board glides on by itself)
        Go,
        Retry,      ///< the next attempt, after a loss
        Boost,      ///< `which`: 0 the big win, 1 the bowling ball, 2 the bombs
        Drawer,     ///< the boost drawer opened (`which` 1) or closed (0)
        Hint,       ///< one hint step
        Clock,      ///< `value` seconds added to the clock (a watched advert's price)
        TimeScale,  ///< the game runs at `value` times speed from this frame (0: paused)
        Inset,      ///< the game is drawn `value` screen units below the top from this frame (a
                    ///< banner shown over it): where a touch lands and the controls stand
    };
    struct Action {
        Step step = Step::Go;
        int frame = 1;
        bool late = false;
        /// Press, Drag, Release: the bumper's place among the bumpers on the board, in the order
        /// they were put there.
        int bumper = 0;
        Vec2 point{};
        int which = 0;
        float value = 0;
    };
    struct Outcome {
        bool won = false;
        /// The frame the attempt ended in: the goal reached, or the loss reported.
        int frame = 0;
        /// Which attempt of the scene this was (1 for the first; a replay after a loss starts
        /// the next).
        int attempt = 1;
        /// Won: the clock's time, packed as minutes * 10000 + seconds * 100 + hundredths.
        int time = 0;
        /// Won: the stars the attempt earned (1 to 3).
        int stars = 0;
        /// What reached the goal or was lost: "ball", "bowlingBall" or "bomb".
        std::string by = "ball";
        /// Where it was then (won), or where it was destroyed (lost); world units.
        Vec2 at{};
        /// A digest of every body's pose and speed when the attempt ended.
        std::string bodies;
    };

    int format = kFormat;
    /// The game version that made it.
    std::string version;
    int level = 0;
    /// A digest of the level file it was made on (LevelFileDigest).
    std::string levelFile;
    uint64_t seed = 0;
    std::vector<Action> actions;
    Outcome outcome;

    /// The JSON text: {"format", "version", "level", "levelFile", "seed", "actions",
    /// "outcome"}. Each action is {"f": frame, "do": what, ...}, with "late": true for one after
    /// the physics step; a run of drag moves is one action with a "path" of x, y and then, for
    /// each further point, the frames since the last one, x and y. Numbers are written so that
    /// they read back to the same float.
    std::string ToJson() const;
    /// Reads a record. A record that is not one, is malformed or comes from a newer format is
    /// refused: nullopt, and `error` (when given) holds one line naming `source` and the field,
    /// such as `Replay /tmp/a.json is refused: actions[3].at must be two numbers`. The level
    /// is not checked here (see Load).
    static std::optional<ReplayRecord> Parse(const std::string& text, const std::string& source,
                                             std::string* error = nullptr);
    /// Reads the file at `path` and also refuses a record for a level the game does not have.
    /// The refusal's line is logged too.
    static std::optional<ReplayRecord> Load(const std::string& path, std::string* error = nullptr);
    /// Writes the record to `path` (through a temporary file beside it, so a reader never sees
    /// half a record); false, with a log line, when it cannot.
    bool Save(const std::string& path) const;

    /// A digest of level `level`'s file as it is now, 16 hex digits (zeros when it cannot be
    /// read).
    static std::string LevelFileDigest(int level);

    /// The line that describes the outcome, such as "won at frame 812 in 0:08:12 with 3 stars".
    static std::string Describe(const Outcome& o);
};

}  // namespace zv
