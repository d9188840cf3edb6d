// The profile picture decoder on any bytes: a picture within the limits decodes to exactly its
// pixels, anything else is refused with one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (zv::Log::SetQuiet(true), true);
    (void)quiet;
    auto image = zv::DecodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image) {
        if (image->width <= 0 || image->height <= 0 || image->width > zv::kMaxImageSide ||
            image->height > zv::kMaxImageSide ||
            image->rgba->size() != static_cast<size_t>(image->width) * image->height * 4)
            std::abort();
    }
    return 0;
}
