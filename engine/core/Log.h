#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

/// The debug log: every line goes to standard error and, once a file is opened, to zorvane.log.
/// Lines are written exactly as given: the game's own log lines are part of its behaviour.
class Log {
  public:
    /// Writes one line (no newline needed).
    static void Print(std::string_view line);

    /// Opens (appends to) the log file; an empty path closes it.
    static void OpenFile(const std::string& path);

    /// Silences standard error (the file and captures still get every line). Tests use it.
    static void SetQuiet(bool quiet);
    static bool Quiet();

    /// Collects every line printed while it lives, for tests.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<std::string> Lines() const;
        /// True when some line contains `fragment`.
        bool Contains(std::string_view fragment) const;
        /// Number of lines equal to `line`.
        int Count(std::string_view line) const;
        void Clear();

      private:
        friend class Log;
        mutable std::mutex mutex_;
        std::vector<std::string> lines_;
    };
};

}  // namespace zv
