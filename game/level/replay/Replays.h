#pragma once
#include <optional>
#include <string>

#include "game/level/replay/ReplayRecord.h"

namespace zv {

class Animator;
class Behaviour;
class World;

/// Watching records. A record handed to Watch plays at the next load of its level's scene: the
/// scene's "Replay" part then makes a ReplayPlayer with it in place of the recorder. Leaving the
/// replay goes to the scene named when it was handed over.
class Replays {
  public:
    struct Playback {
        ReplayRecord record;
        /// The scene the replay's leave button opens; empty: the replay has no leave button
        /// (the command line's headless replays).
        std::string leaveTo;
    };

    static void Watch(ReplayRecord record, std::string leaveTo);
    /// The playback waiting for level `level`'s scene, handed over once. Any level scene that
    /// loads takes it: a playback for another level is dropped, and so is one handed over more
    /// than five seconds of frames before (its scene change never came).
    static std::optional<Playback> Take(int level);
    static bool Pending();
    /// "Level<n>".
    static std::string SceneFor(int level);

    /// Between frames, headless: loads `record`'s level in `world` and plays the record to its
    /// end. `verdict` is the replay's one line: what differs from the record, or that it ended
    /// as recorded.
    struct Checked {
        bool matches = false;
        std::string verdict;
        std::optional<ReplayRecord::Outcome> result;
    };
    static Checked Check(World& world, const ReplayRecord& record);

    /// Leaves `from`'s scene as every scene change does (the transition's "end", then 1.5 s of
    /// game time) for `record`'s level, to watch it there.
    static void Open(Behaviour& from, Animator* transition, ReplayRecord record,
                     std::string leaveTo);
};

}  // namespace zv
