/*
 * Keeps rendered lines in a list ordered by last use, with a hash index from key to list node. Get
 * moves a hit to the front; on a miss it has Render make the texture, puts the line in front and
 * destroys textures from the back until the capacity holds. Lines that failed to render are stored
 * too, so they are not tried again while they stay listed.
 */
#include "engine/render/internal/TextCache.h"

#include "engine/core/Log.h"
#include "engine/render/internal/Fonts.h"

namespace zv {

// At least 1, so the eviction loop in Get cannot drop the line it has just added and is about to
// return.
TextCache::TextCache(SDL_Renderer* renderer, size_t capacity)
    : renderer_(renderer), capacity_(capacity < 1 ? 1 : capacity) {}

TextCache::~TextCache() {
    Clear();
}

void TextCache::Clear() {
    for (Item& it : items_)
        if (it.line.texture) SDL_DestroyTexture(it.line.texture);
    items_.clear();
    index_.clear();
}

const TextCache::Line& TextCache::Get(std::string_view text, int pixelSize, bool bold) {
    std::string key;
    key.reserve(text.size() + 8);
    // Bold "Hi" at 40 pixels becomes "b40|Hi"; the bar keeps the size apart from text that starts
    // with digits.
    key += bold ? 'b' : 'r';
    key += std::to_string(pixelSize);
    key += '|';
    key += text;
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing relinks the node without copying it, so the iterator held in the index stays
        // valid.
        items_.splice(items_.begin(), items_, it->second);
        return it->second->line;
    }
    Line line = Render(text, pixelSize, bold);
    items_.push_front({key, line});
    index_[std::move(key)] = items_.begin();
    while (items_.size() > capacity_) {
        Item& old = items_.back();
        if (old.line.texture) SDL_DestroyTexture(old.line.texture);
        // Must come before pop_back, which destroys the key being looked up.
        index_.erase(old.key);
        items_.pop_back();
    }
    return items_.front().line;
}

TextCache::Line TextCache::Render(std::string_view text, int pixelSize, bool bold) {
    Line line;
    if (text.empty()) return line;
    TTF_Font* font = Fonts::Get(pixelSize, bold);
    if (!font) return line;  // Fonts has said which file is missing
    std::string s(text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) {
        Log::Print("Text \"" + s + "\" could not be drawn: " + TTF_GetError());
        return line;
    }
    line.texture = SDL_CreateTextureFromSurface(renderer_, surf);
    if (line.texture) {
        line.width = surf->w;
        line.height = surf->h;
        SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
    } else {
        Log::Print("Text \"" + s + "\" could not be drawn: " + SDL_GetError());
    }
    SDL_FreeSurface(surf);
    return line;
}

}  // namespace zv
