#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

/// The debug log: every line goes to standard error and, once a file is opened, to zorvane.log.
/// Lines are written exactly as given and in order: the game's own log lines are part of its
/// behaviour.
///
/// Both outputs are buffered, so that a burst of lines costs no system call each. The lines
/// reach them at the latest a second after they were printed, at once after an Error line, at
/// a scene change, when the file is closed or replaced, at exit, and (as far as a dying process
/// allows) when the process is killed by a fault or an abort, or terminates on an exception.
/// Captures get every line at once.
class Log {
  public:
    /// Writes one line (no newline needed).
    static void Print(std::string_view line);
    /// Writes one line like Print, then passes every line so far on at once: for failures, so
    /// that what led to them is out even if the process dies next.
    static void Error(std::string_view line);
    /// Passes every line printed so far on to standard error and the file.
    static void Flush();

    /// Opens (appends to) the log file; an empty path closes it. Lines printed before go to
    /// the file they were printed for.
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

  private:
    // Hands a line to the captures (the log's mutex held).
    static void ToCaptures(const std::vector<Capture*>& captures, std::string_view line);
};

}  // namespace zv
