#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class Sprite;

/// A sprite's picture kept in a file from one run to the next: its padded straight-alpha
/// pixels after a header that says what they are (a key over the build of the program, the
/// sprite and its size in pixels) and a checksum of them. A file whose key differs is stale
/// (another build, another sprite) and one whose checksum or length does not match is
/// damaged: either is drawn again and replaced by its reader.
class PictureFile {
  public:
    /// The key of `sprite` drawn `w` x `h` inside a margin of `pad`: it covers the program's
    /// build id, so a new build draws every picture again. 0 when the program has no build id:
    /// nothing is kept then.
    static uint64_t KeyFor(const Sprite& sprite, int w, int h, int pad);
    /// The file in `folder` that keeps the picture of the sprite at `path`, whichever build.
    static std::string PathFor(const std::string& folder, const std::string& path);
    /// The (w + 2 pad) x (h + 2 pad) pixels kept in `file` under `key`; empty when the file is
    /// missing, stale or damaged (damage is logged).
    static std::vector<uint32_t> Read(const std::string& file, uint64_t key, int w, int h, int pad);
    /// Keeps the pixels in `file` (written aside, then renamed over it); false, logged, when it
    /// cannot be written.
    static bool Write(const std::string& file, uint64_t key, int w, int h, int pad,
                      const std::vector<uint32_t>& px);
    /// A checksum of the pixels, quick enough to check a full-screen picture in a millisecond.
    static uint64_t Checksum(const std::vector<uint32_t>& px);
};

}  // namespace zv
