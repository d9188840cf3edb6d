#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace zv {

/// A decoded picture: straight (not premultiplied) RGBA8 pixels, row by row from the top-left.
struct DecodedImage {
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;
};

/// The largest picture decoded, far above any profile picture: a header claiming a wider or
/// taller one, or more pixels, is refused before anything is allocated for its pixels.
inline constexpr int kMaxImageSide = 4096;
inline constexpr int64_t kMaxImagePixels = int64_t{2048} * 2048;
/// Scans of a progressive JPEG at most: each one decodes the whole picture again.
inline constexpr int kMaxJpegScans = 100;

/// Decodes a downloaded PNG or JPEG (told apart by their signatures). Anything else, a truncated
/// or damaged file, or one larger than the limits above, logs one line and gives nullopt.
std::optional<DecodedImage> DecodeImage(std::string_view bytes);

/// One picture decoded on the decoder's worker thread, so that a slow or large picture costs
/// the frame nothing. The caller keeps the job while it waits and takes the result on the main
/// thread, in a later frame (a routine: `co_await job;`). A job whose caller let go of it before
/// the worker reached it is never decoded.
class ImageDecodeJob {
  public:
    /// Queues `bytes` for the worker.
    static std::shared_ptr<ImageDecodeJob> Start(std::string bytes);

    /// Jobs queued and not yet finished or skipped by the worker (what a test waits out).
    static size_t Queued();

    /// The worker has finished with it.
    bool done() const { return done_.load(std::memory_order_acquire); }
    /// Once done: the picture, or nullopt after one line that says why (logged here, on the
    /// caller's thread).
    std::optional<DecodedImage> Take();

    explicit ImageDecodeJob(std::string bytes) : bytes_(std::move(bytes)) {}

  private:
    friend class ImageDecodeWorker;
    void Run();

    std::string bytes_;
    std::optional<DecodedImage> image_;
    std::string error_;
    std::atomic<bool> done_{false};
};

/// Lets a routine wait for a decode: `co_await job;` resumes once the worker is done.
inline WaitUntil operator co_await(std::shared_ptr<ImageDecodeJob> job) {
    return WaitUntil::Owning([job = std::move(job)] { return !job || job->done(); });
}

}  // namespace zv
