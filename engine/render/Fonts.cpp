/*
 * Finds the two font files, opens them at the pixel sizes asked for and measures text with them.
 * One shared FontState holds each file's bytes and a limited cache of open sizes. Get() looks in
 * that cache first, and on a miss starts SDL_ttf, resolves the face and opens it from memory.
 * Measure() goes through the same Get(), and estimates the size when no font can be had. A
 * returned font belongs to the cache: a later Get() may close it to make room, and Reset() closes
 * them all.
 */
#include "engine/render/internal/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "engine/core/Log.h"

namespace zv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr size_t kMaxOpenFaces = 48;

// Order matters, as the first folder with the file wins: a system copy is preferred to one in the
// user's folders. A variable that is set but empty counts as unset.
std::vector<fs::path> FontFolders() {
    std::vector<fs::path> dirs = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                  "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu-sans-fonts",
                                  "/usr/local/share/fonts"};
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dirs.push_back(fs::path(xdg) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(fs::path(home) / ".local/share/fonts");
        dirs.push_back(fs::path(home) / ".fonts");
    }
    return dirs;
}

// The usual folders first; then any folder below the system font roots.
std::string FindFontFile(const char* file) {
    std::error_code ec;
    for (const fs::path& dir : FontFolders()) {
        fs::path p = dir / file;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec),
            end;
        // A missing or unreadable root sets `ec`, which ends the walk of that root without
        // throwing; the next root starts with a fresh result.
        for (; !ec && it != end; it.increment(ec))
            if (it->path().filename() == file && it->is_regular_file(ec))
                return it->path().string();
    }
    return {};
}

struct Face {
    bool searched = false;
    std::string path;
    // Fonts opened from these bytes keep reading them, so the buffer must stay in place as long as
    // any size of the face is open.
    std::vector<char> data;  // the file, read once; every size opens from memory
};

struct OpenFace {
    TTF_Font* font = nullptr;
    uint64_t lastUse = 0;
};

struct FontState {
    bool ttfReady = false;
    bool ttfFailed = false;
    Face faces[2];
    std::map<std::pair<bool, int>, OpenFace> open;
    uint64_t uses = 0;

    ~FontState() { CloseAll(); }

    // Fonts have to be closed before TTF_Quit(). The file bytes stay, so the next Get() starts
    // SDL_ttf again and reopens sizes without searching the disk.
    void CloseAll() {
        for (auto& [key, f] : open)
            TTF_CloseFont(f.font);
        open.clear();
        if (ttfReady) TTF_Quit();
        ttfReady = false;
    }

    bool Init() {
        if (ttfReady) return true;
        // A failed start is final, even after CloseAll(), so the error is logged once and not on
        // each request.
        if (ttfFailed) return false;
        if (TTF_Init() != 0) {
            ttfFailed = true;
            Log::Error(std::string("Fonts unavailable: TTF_Init failed: ") + TTF_GetError());
            return false;
        }
        ttfReady = true;
        return true;
    }

    // The face's file bytes; bold falls back to the regular face.
    Face* Resolve(bool bold) {
        Face& f = faces[bold ? 1 : 0];
        if (!f.searched) {
            // Set before the search, so a missing font costs one walk of the folders and one log
            // line.
            f.searched = true;
            const char* file = bold ? kBoldFile : kRegularFile;
            f.path = FindFontFile(file);
            if (!f.path.empty()) {
                // In one read: a character at a time took milliseconds of the first picture.
                std::ifstream in(f.path, std::ios::binary | std::ios::ate);
                // The stream was opened at its end, so tellg() gives the file's size; a failed
                // open counts as size 0.
                const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
                if (size > 0) {
                    f.data.resize(static_cast<size_t>(size));
                    in.seekg(0);
                    if (!in.read(f.data.data(), size)) f.data.clear();
                }
            }
            if (f.data.empty()) {
                f.path.clear();
                Log::Print(std::string("Font ") + file + " not found" +
                           (bold ? "; bold text uses the regular face" : "; text is not drawn"));
            }
        }
        if (!f.data.empty()) return &f;
        return bold ? Resolve(false) : nullptr;
    }

    TTF_Font* Get(int px, bool bold) {
        // Clamped before the key is made, so all sizes above 1024 share one cache entry.
        px = std::clamp(px, 1, 1024);
        auto key = std::make_pair(bold, px);
        if (auto it = open.find(key); it != open.end()) {
            it->second.lastUse = ++uses;
            return it->second.font;
        }
        if (!Init()) return nullptr;
        Face* face = Resolve(bold);
        if (!face) return nullptr;
        // The stream only refers to the face's bytes; the 1 passed below hands the stream itself
        // to SDL_ttf to close.
        SDL_RWops* rw = SDL_RWFromConstMem(face->data.data(), static_cast<int>(face->data.size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
        if (!font) {
            // Remember the failure as an empty file so that the line is not repeated per frame.
            Log::Print("Font " + face->path + " could not be opened: " + TTF_GetError());
            face->data.clear();
            return nullptr;
        }
        // Light hinting keeps widths close to proportional across sizes, so that text measured
        // at one size and drawn at another still fits its box.
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        // Makes room before adding, so at most 48 sizes are open. `uses` grows with every request,
        // so the smallest `lastUse` marks the font unused for longest.
        if (open.size() >= kMaxOpenFaces) {
            auto oldest = std::min_element(open.begin(), open.end(), [](auto& a, auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            TTF_CloseFont(oldest->second.font);
            open.erase(oldest);
        }
        open[key] = {font, ++uses};
        return font;
    }
};

FontState& State() {
    static FontState s;
    return s;
}

}  // namespace

// The views point into `text` and live no longer than it does. There is always at least one line:
// "a\n" gives "a" and an empty line, and empty text gives one empty line.
std::vector<std::string_view> Fonts::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// "é" counts once.
size_t CodePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TTF_Font* Fonts::Get(int pixelSize, bool bold) {
    return State().Get(pixelSize, bold);
}

std::string Fonts::Path(bool bold) {
    Face* f = State().Resolve(bold);
    return f ? f->path : std::string();
}

void Fonts::Reset() {
    State().CloseAll();
}

Vec2 Fonts::Measure(std::string_view text, float fontSize, bool bold) {
    // Written as a negation so that a NaN size is turned away too.
    if (!(fontSize > 0) || text.empty()) return {0, 0};
    std::vector<std::string_view> lines = SplitLines(text);
    int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    TTF_Font* font = Get(px, bold);
    if (!font) {
        // Without a font, layout still gets a plausible box: "ab\ncde" at size 20 has a widest
        // line of 3, giving 33 by 46.8.
        size_t widest = 0;
        for (auto line : lines)
            widest = std::max(widest, CodePoints(line));
        return {0.55f * fontSize * static_cast<float>(widest),
                1.17f * fontSize * static_cast<float>(lines.size())};
    }
    int widest = 0;
    std::string buf;
    for (auto line : lines) {
        if (line.empty()) continue;
        // SDL_ttf needs a terminated string, which a view into the middle of the text is not.
        buf.assign(line);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, buf.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    // The first line takes the font's height and each further one adds a line skip; an empty line
    // adds height but no width.
    int height = TTF_FontHeight(font) + TTF_FontLineSkip(font) * static_cast<int>(lines.size() - 1);
    // Fonts open at whole pixel sizes, so the result is scaled back: size 12.4 is measured at 12,
    // and a width of 60 becomes 62.
    float k = fontSize / static_cast<float>(px);
    return {static_cast<float>(widest) * k, static_cast<float>(height) * k};
}

}  // namespace zv
