#include "engine/render/ImageDecoder.h"

#include <cairo.h>
#include <jpeglib.h>

#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace zv {

namespace {

// What libjpeg may allocate for one picture (coefficients of a progressive one included).
constexpr long kMaxJpegMemory = 256L << 20;

bool StartsWith(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

// The reason a picture of w x h is refused, or "" when it may be decoded.
std::string SizeRefusal(const char* format, int64_t w, int64_t h) {
    if (w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels)
        return "";
    return std::string(format) + " of " + std::to_string(w) + "x" + std::to_string(h) +
           " pixels refused (at most " + std::to_string(kMaxImageSide) + " a side and " +
           std::to_string(kMaxImagePixels) + " pixels)";
}

uint32_t BigEndian32(std::string_view b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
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

std::optional<DecodedImage> DecodePng(std::string_view bytes, std::string& error) {
    // The size stands in the header chunk that must come first; the decoder would allocate the
    // whole picture from it, so it is judged here.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") {
        error = "bad PNG data (no header)";
        return std::nullopt;
    }
    if (std::string why = SizeRefusal("PNG", BigEndian32(bytes, 16), BigEndian32(bytes, 20));
        !why.empty()) {
        error = why;
        return std::nullopt;
    }
    PngSource src{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &src);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("bad PNG data (") +
                cairo_status_to_string(cairo_surface_status(surface)) + ")";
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

// A progressive stream of endless scans would take the worker for ever: it is cut off.
void OnJpegProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegError*>(info->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

std::optional<DecodedImage> DecodeJpeg(std::string_view bytes, std::string& error) {
    jpeg_decompress_struct info{};
    JpegError err{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.emit_message = OnJpegMessage;
    // Everything that must be freed after a jump lives outside this frame's locals-after-setjmp.
    auto out = std::make_shared<std::vector<uint8_t>>();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("bad JPEG data (") + err.message + ")";
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegMemory;
    progress.progress_monitor = OnJpegProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Judged by the header, before jpeg_start_decompress allocates for the whole picture (a
    // progressive one keeps every coefficient of it).
    if (std::string why = SizeRefusal("JPEG", info.image_width, info.image_height); !why.empty()) {
        jpeg_destroy_decompress(&info);
        error = why;
        return std::nullopt;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t w = info.output_width, h = info.output_height;
    out->resize(w * h * 4);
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
        error = "JPEG data is truncated or damaged";
        return std::nullopt;
    }
    return DecodedImage{static_cast<int>(w), static_cast<int>(h), std::move(out)};
}

// The decode itself, on any thread: no log line, the reason goes to `error`.
std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes, error);
    if (StartsWith(bytes, "\xff\xd8\xff")) return DecodeJpeg(bytes, error);
    error = std::to_string(bytes.size()) + " bytes that are neither PNG nor JPEG";
    return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::string_view bytes) {
    std::string error;
    std::optional<DecodedImage> image = Decode(bytes, error);
    if (!image) Log::Print("Image decode failed: " + error);
    return image;
}

/// The one worker thread of the process, started with the first job. It holds its jobs weakly:
/// one whose caller let go before its turn is skipped.
class ImageDecodeWorker {
  public:
    static ImageDecodeWorker& Get() {
        static ImageDecodeWorker worker;
        return worker;
    }
    std::atomic<size_t> queued{0};

    void Queue(const std::shared_ptr<ImageDecodeJob>& job) {
        ++queued;
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
            queue_.push_back(job);
        }
        wake_.notify_one();
    }
    ~ImageDecodeWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void Work() {
        for (;;) {
            std::shared_ptr<ImageDecodeJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = queue_.front().lock();
                queue_.pop_front();
            }
            if (job) job->Run();
            --queued;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<ImageDecodeJob>> queue_;
    bool stop_ = false;
    std::thread thread_;
};

size_t ImageDecodeJob::Queued() {
    return ImageDecodeWorker::Get().queued.load();
}

std::shared_ptr<ImageDecodeJob> ImageDecodeJob::Start(std::string bytes) {
    auto job = std::make_shared<ImageDecodeJob>(std::move(bytes));
    ImageDecodeWorker::Get().Queue(job);
    return job;
}

void ImageDecodeJob::Run() {
    image_ = Decode(bytes_, error_);
    bytes_.clear();
    bytes_.shrink_to_fit();
    done_.store(true, std::memory_order_release);
}

std::optional<DecodedImage> ImageDecodeJob::Take() {
    if (!done()) return std::nullopt;
    if (!image_ && !error_.empty()) {
        Log::Print("Image decode failed: " + error_);
        error_.clear();
    }
    return std::exchange(image_, std::nullopt);
}

}  // namespace zv
