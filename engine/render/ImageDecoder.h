#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

/// A decoded picture: straight (not premultiplied) RGBA8 pixels, row by row from the top-left.
struct DecodedImage {
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;
};

/// Decodes a downloaded PNG or JPEG (told apart by their signatures). Anything else, a truncated
/// or damaged file, logs one line and gives nullopt.
std::optional<DecodedImage> DecodeImage(std::string_view bytes);

}  // namespace zv
