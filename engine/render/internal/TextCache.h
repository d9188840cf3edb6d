#pragma once
#include <SDL.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

/// Textures of single lines of text rendered white (coloured by modulation when drawn), kept
/// by (text, pixel size, bold) and dropped least recently used first.
class TextCache {
  public:
    /// A rendered line; `texture` is null for a line that cannot be drawn (no font, bad text).
    struct Line {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    explicit TextCache(SDL_Renderer* renderer, size_t capacity = 256);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The line rendered at `pixelSize`; valid until the next Get.
    const Line& Get(std::string_view text, int pixelSize, bool bold);
    void Clear();
    size_t size() const { return items_.size(); }

  private:
    struct Item {
        std::string key;
        Line line;
    };
    Line Render(std::string_view text, int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    size_t capacity_;
    std::list<Item> items_;  // most recent first
    std::unordered_map<std::string, std::list<Item>::iterator> index_;
};

}  // namespace zv
