/*
 * Keeps drawn sprite pictures on disk, each as a fixed header followed by raw 32-bit pixels.
 * KeyFor ties a picture to the program build, the sprite and the pixel size, while PathFor names
 * the file from the path alone, so a picture with a new key replaces the old one in place. Read
 * gives pixels back when key, size and checksum all match; Write moves a finished file into place.
 * A key of 0 means that nothing is cached, and both refuse it.
 */
#include "engine/render/internal/PictureFile.h"

#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace zv {

namespace {

constexpr char kMagic[8] = {'Z', 'V', 'P', 'I', 'C', 'T', '0', '1'};

// The fields add up to 40 bytes (8 + 8 + 4 * 4 + 8) with no padding between them. Read and Write
// copy the struct as it lies in memory, so a change here changes the file format.
struct Header {
    char magic[8];
    uint64_t key;
    uint32_t w, h, pad, reserved;
    uint64_t checksum;
};

// Takes the running hash and returns the new one, so KeyFor can chain calls over several fields.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The GNU build id of the program itself, read from its notes; empty when it has none.
std::string_view BuildId() {
    static const std::string id = [] {
        // Nothing may allocate while the loader's list is walked: an allocator that unwinds
        // the stack (a heap profiler) walks it too, and the two would wait on each other.
        struct Found {
            unsigned char bytes[64];
            size_t size = 0;
        } found;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                // The first object is the program itself.
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_NOTE) continue;
                    const auto* at =
                        reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
                    const auto* end = at + ph.p_memsz;
                    while (at + sizeof(ElfW(Nhdr)) <= end) {
                        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                        const auto* name = at + sizeof(ElfW(Nhdr));
                        // Name and descriptor are each padded to 4 bytes: "GNU" with its zero byte
                        // fills 4 already, and a name of 5 would take (5 + 3) & ~3 = 8.
                        const auto* desc = name + ((note->n_namesz + 3) & ~3u);
                        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                            std::memcmp(name, "GNU", 4) == 0 && desc + note->n_descsz <= end &&
                            note->n_descsz <= sizeof(Found::bytes)) {
                            auto* f = static_cast<Found*>(out);
                            std::memcpy(f->bytes, desc, note->n_descsz);
                            f->size = note->n_descsz;
                            return 1;
                        }
                        at = desc + ((note->n_descsz + 3) & ~3u);
                    }
                }
                // A nonzero result stops the walk, so the libraries after the program are not
                // searched even when it has no build id.
                return 1;
            },
            &found);
        return std::string(reinterpret_cast<const char*>(found.bytes), found.size);
    }();
    return id;
}

// The padding lies on both sides: 10 by 6 with a pad of 1 gives 12 * 8 = 96 pixels.
size_t PixelCount(int w, int h, int pad) {
    return static_cast<size_t>(w + 2 * pad) * static_cast<size_t>(h + 2 * pad);
}

}  // namespace

uint64_t PictureFile::KeyFor(const Sprite& sprite, int w, int h, int pad) {
    const std::string_view build = BuildId();
    // Without a build id, a picture drawn by older code could not be told from a current one.
    if (build.empty()) return 0;
    uint64_t k = Fnv(0xcbf29ce484222325ull, kMagic, sizeof kMagic);
    k = Fnv(k, build.data(), build.size());
    const uint64_t id = sprite.id();
    const float size[2] = {sprite.size().x, sprite.size().y};
    const int32_t dims[3] = {w, h, pad};
    k = Fnv(k, &id, sizeof id);
    k = Fnv(k, sprite.path().data(), sprite.path().size());
    k = Fnv(k, size, sizeof size);
    k = Fnv(k, dims, sizeof dims);
    // 0 is taken as the sign for no key, so a hash that happens to be 0 moves to 1.
    return k == 0 ? 1 : k;
}

std::string PictureFile::PathFor(const std::string& folder, const std::string& path) {
    // 16 hex digits and ".picture" make 24 characters plus the terminator, so the name fits.
    char name[32];
    std::snprintf(
        name, sizeof name, "%016llx.picture",
        static_cast<unsigned long long>(Fnv(0xcbf29ce484222325ull, path.data(), path.size())));
    return (std::filesystem::path(folder) / name).string();
}

uint64_t PictureFile::Checksum(const std::vector<uint32_t>& px) {
    // Four independent lanes of multiply and shift, folded at the end.
    uint64_t lanes[4] = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull,
                         0x2545f4914f6cdd1dull};
    const size_t n = px.size();
    size_t i = 0;
    // Pixel i goes to lane i mod 4. Of 10 pixels, two rounds take 0 to 7, and the tail loop folds
    // 8 and 9 straight into the sum.
    for (; i + 4 <= n; i += 4)
        for (int l = 0; l < 4; ++l) {
            lanes[l] = (lanes[l] ^ px[i + static_cast<size_t>(l)]) * 0xff51afd7ed558ccdull;
            lanes[l] ^= lanes[l] >> 29;
        }
    uint64_t sum = n;
    for (; i < n; ++i)
        sum = (sum ^ px[i]) * 0xc4ceb9fe1a85ec53ull;
    for (uint64_t lane : lanes)
        sum = (sum ^ lane) * 0x100000001b3ull;
    return sum;
}

std::vector<uint32_t> PictureFile::Read(const std::string& file, uint64_t key, int w, int h,
                                        int pad) {
    if (key == 0) return {};
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {};
    Header head{};
    std::vector<uint32_t> px;
    // A short header or a wrong magic leaves this true. A picture that is merely stale clears it
    // and is dropped without a message.
    bool damaged = true;
    if (std::fread(&head, sizeof head, 1, f) == 1 &&
        std::memcmp(head.magic, kMagic, sizeof kMagic) == 0) {
        if (head.key != key || head.w != static_cast<uint32_t>(w) ||
            head.h != static_cast<uint32_t>(h) || head.pad != static_cast<uint32_t>(pad)) {
            damaged = false;  // stale: another build or another sprite
        } else {
            px.resize(PixelCount(w, h, pad));
            char extra;
            // The one-byte read has to find nothing: a file that goes on after its pixels counts
            // as damaged too.
            damaged = std::fread(px.data(), sizeof(uint32_t), px.size(), f) != px.size() ||
                      std::fread(&extra, 1, 1, f) != 0 || Checksum(px) != head.checksum;
        }
    }
    std::fclose(f);
    if (damaged) Log::Print("Sprite picture " + file + " is damaged; drawing it again");
    if (damaged || px.empty()) return {};
    return px;
}

bool PictureFile::Write(const std::string& file, uint64_t key, int w, int h, int pad,
                        const std::vector<uint32_t>& px) {
    if (key == 0 || px.size() != PixelCount(w, h, pad)) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written beside the target and then renamed, so that a reader does not meet a half-written
    // picture under the real name.
    const std::string aside = file + ".new";
    FILE* f = std::fopen(aside.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        Header head{};
        std::memcpy(head.magic, kMagic, sizeof kMagic);
        head.key = key;
        head.w = static_cast<uint32_t>(w);
        head.h = static_cast<uint32_t>(h);
        head.pad = static_cast<uint32_t>(pad);
        head.checksum = Checksum(px);
        ok = std::fwrite(&head, sizeof head, 1, f) == 1 &&
             std::fwrite(px.data(), sizeof(uint32_t), px.size(), f) == px.size();
        // The close comes first in the test so that it happens even after a failed write; it can
        // also fail itself, when the last buffered bytes do not reach the disk.
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok) std::filesystem::rename(aside, file, ec);
    // The rename sets ec afresh, so an error from create_directories counts only if it made the
    // open fail.
    if (!ok || ec) {
        std::filesystem::remove(aside, ec);
        Log::Print("Sprite picture " + file + " could not be kept");
        return false;
    }
    return true;
}

}  // namespace zv
