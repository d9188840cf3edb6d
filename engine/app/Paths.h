#pragma once
#include <string>

namespace zv {

/// Where the game keeps its files on this machine.
class Paths {
  public:
    /// The data folder: `$ZORVANE_DATA_DIR` if set, else `$XDG_DATA_HOME/zorvane`, else
    /// `~/.local/share/zorvane`. Missing folders on the way are created (mode 0700); a folder
    /// that cannot be created is logged and its path still returned, so that opening a file in
    /// it fails in the caller's usual way.
    static std::string DataDir();
    /// The preferences store, prefs.db in the data folder.
    static std::string PrefsFile();
    /// The debug log, zorvane.log in the data folder.
    static std::string LogFile();

    /// The game's own read-only files (the level files under levels/): for an installed game,
    /// share/zorvane beside the executable's folder (<prefix>/bin/zorvane reads
    /// <prefix>/share/zorvane); for a program run from its build folder, the source tree's
    /// assets/; else share/zorvane in the install prefix it was built for. An installed game
    /// never reads the source tree it was built from.
    static std::string AssetsDir();
};

}  // namespace zv
