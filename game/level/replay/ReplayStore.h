#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/level/replay/ReplayRecord.h"

namespace zv {

/// The records the game keeps on disk, in the folder set (the game sets `replays` in its data
/// folder; nothing is kept while none is set, as in tests and the level checker):
///
///     best/level-<n>.json        the fastest won run of level n
///     recent/attempt-<k>.json    the last ten attempts, won or lost (k counts up)
class ReplayStore {
  public:
    static constexpr int kRecent = 10;

    static void SetFolder(std::string folder);
    static const std::string& Folder();
    /// Keeps an attempt's record among the recent ones, and as its level's best run when it
    /// was won faster than the kept best (an equal time keeps the older run). Returns whether
    /// it became the best.
    static bool Keep(const ReplayRecord& record);
    /// The path of level `level`'s best run (which may not exist); empty with no folder set.
    static std::string BestPath(int level);
    /// Level `level`'s best run, if one is kept and readable.
    static std::optional<ReplayRecord> Best(int level);
    /// The paths of the recent attempts, the newest first.
    static std::vector<std::string> Recent();
};

}  // namespace zv
