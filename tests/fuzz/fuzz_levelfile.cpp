// Level files from anywhere: any bytes give a level within the limits or one refusal line,
// never a crash, a hang or undefined behaviour. Seeds: the shipped levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/level/build/LevelFile.h"

namespace {

/// A log line holds no line break nor any other control character.
bool OneLine(const std::string& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zv::LevelFile;
    static const bool quiet = (zv::Log::SetQuiet(true), true);
    (void)quiet;
    zv::Log::Capture log;
    std::string error;
    const auto level = LevelFile::Parse(std::string(reinterpret_cast<const char*>(data), size),
                                        "fuzz.json", &error);
    if (!level) {
        if (log.Lines().size() != 1 || log.Lines()[0] != error || !OneLine(error)) std::abort();
        return 0;
    }
    if (!log.Lines().empty()) std::abort();
    bool within = level->walls.size() <= LevelFile::kMaxWalls &&
                  level->spikes.size() <= LevelFile::kMaxSpikes &&
                  level->saws.size() <= LevelFile::kMaxSaws &&
                  level->sawGroups.size() <= LevelFile::kMaxSawGroups &&
                  level->spikeWheels.size() <= LevelFile::kMaxSpikeWheels &&
                  level->gears.size() <= LevelFile::kMaxGears &&
                  level->barriers.size() <= LevelFile::kMaxBarriers &&
                  level->level >= 1 && level->level <= 50 &&
                  level->solution.size() <= static_cast<std::size_t>(level->bumperCount) &&
                  level->hint.size() <= static_cast<std::size_t>(level->bumperCount);
    for (const auto& wall : level->walls)
        within = within && wall.points.size() <= LevelFile::kMaxPoints;
    for (const auto& group : level->sawGroups)
        within = within && group.saws.size() <= LevelFile::kMaxSaws;
    if (!within) std::abort();
    return 0;
}
