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
};

}  // namespace zv
