#pragma once

namespace zv {

struct CommandLine;

/// The command line's replays: `zorvane replay FILE [--headless] [--check]` plays a record in a
/// window (its leave button opens the menu) or headless to its end; with --check it prints one
/// line, what differs from the record or that it ended as recorded, and exits 1 unless it did.
/// `zorvane screenshot OUT --replay FILE --frames N` pictures the record's scene N frames after
/// its load.
class ReplayCommand {
  public:
    static int Run(const CommandLine& cl);
    static int Screenshot(const CommandLine& cl);
};

}  // namespace zv
