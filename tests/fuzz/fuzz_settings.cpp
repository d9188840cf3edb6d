// Settings files from anywhere: any bytes load (or are refused) without a crash, a hang or
// undefined behaviour, also inside the TOML parser, which this build compiles with the
// sanitizers; every setting then reads within the limits of its references, and every log line
// is one line. Seeds: config/*.toml and tests/fuzz/seeds/settings/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "engine/app/Settings.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zv::Settings;
    static const bool quiet = (zv::Log::SetQuiet(true), true);
    (void)quiet;
    zv::Log::Capture log;
    Settings& settings = Settings::Get();
    settings.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml");
    // What the file left expands within the limits: reading it says nothing more.
    const std::size_t lines = log.Lines().size();
    for (const auto& [key, value] : Settings::Defaults()) {
        if (std::holds_alternative<std::string>(value)) settings.String(key);
    }
    settings.Dump();
    if (log.Lines().size() != lines) std::abort();
    for (const std::string& line : log.Lines()) {
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
}
