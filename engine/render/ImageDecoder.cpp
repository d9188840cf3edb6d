#include "engine/render/ImageDecoder.h"

#include <cairo.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace zv {

namespace {

// Far beyond any profile picture; a header claiming more is refused before anything is allocated.
constexpr long kMaxPixels = 64L << 20;

bool StartsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

struct PngSource {
    std::string_view bytes;
    size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<PngSource*>(closure);
    if (src->bytes.size() - src->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src->bytes.data() + src->at, length);
    src->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::optional<DecodedImage> DecodePng(std::string_view bytes) {
    PngSource src{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &src);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Log::Print(std::string("Image decode failed: bad PNG data (") +
                   cairo_status_to_string(cairo_surface_status(surface)) + ")");
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // cairo hands out native-endian ARGB32 (or RGB24 with an unused top byte), premultiplied.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    auto out = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 4);
    uint8_t* p = out->data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x, p += 4) {
            const uint32_t px = row[x];
            const uint32_t a = alpha ? px >> 24 : 255;
            uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            p[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
            p[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
            p[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return DecodedImage{w, h, std::move(out)};
}

// libjpeg reports fatal errors through error_exit, which must not return: jump back out.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    err->mgr.format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a corrupt but readable stream) stay quiet: the picture still decodes.
void OnJpegMessage(j_common_ptr, int) {}

std::optional<DecodedImage> DecodeJpeg(std::string_view bytes) {
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.emit_message = OnJpegMessage;
    // Everything that must be freed after a jump lives outside this frame's locals-after-setjmp.
    auto out = std::make_shared<std::vector<uint8_t>>();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        Log::Print(std::string("Image decode failed: bad JPEG data (") + err.message + ")");
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const long w = info.output_width, h = info.output_height;
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        Log::Print("Image decode failed: JPEG of " + std::to_string(w) + "x" + std::to_string(h) +
                   " pixels refused");
        return std::nullopt;
    }
    out->resize(static_cast<size_t>(w) * h * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->data() + static_cast<size_t>(info.output_scanline) * w * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // A stream cut short reads as grey rows after a warning; that is refused too, since a
    // half-grey face looks broken.
    const bool truncated = err.mgr.num_warnings > 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (truncated) {
        Log::Print("Image decode failed: JPEG data is truncated or damaged");
        return std::nullopt;
    }
    return DecodedImage{static_cast<int>(w), static_cast<int>(h), std::move(out)};
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes);
    if (StartsWith(bytes, "\xff\xd8\xff")) return DecodeJpeg(bytes);
    Log::Print("Image decode failed: " + std::to_string(bytes.size()) +
               " bytes that are neither PNG nor JPEG");
    return std::nullopt;
}

}  // namespace zv
