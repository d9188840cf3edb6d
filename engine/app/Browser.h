#pragma once
#include <string>

namespace zv {

/// Opens web addresses in the desktop's browser.
class Browser {
  public:
    /// Opens an http:// or https:// address with `xdg-open` (or the program named by
    /// `$ZORVANE_BROWSER`), passed as one argument and never through a shell. Does not wait for
    /// the browser. Any other address, or a program that cannot be started, logs one line and
    /// returns false.
    static bool OpenUrl(const std::string& url);
};

}  // namespace zv
