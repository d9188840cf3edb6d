#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv {

class Sprite;

/// The renderer's sprite textures. Drawn sprites are rasterised once by cairo at the current
/// raster scale (output pixels per canvas unit) and packed several to a texture page; sprites
/// cut from pixels get a texture each, freed when they go undrawn for a while. Looked up by
/// Sprite::id().
class SpriteAtlas {
  public:
    static constexpr int kMaxTextureSize = 4096;

    /// Where a sprite's pixels sit; `texture` is null for a sprite that cannot be drawn.
    struct Entry {
        SDL_Texture* texture = nullptr;
        SDL_Rect rect{};  ///< the sprite's pixels inside the texture
        int textureWidth = 0, textureHeight = 0;
        bool ownTexture = false;
        bool fromPixels = false;
        long lastUsed = 0;
    };

    explicit SpriteAtlas(SDL_Renderer* renderer);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    /// The texture region of `sprite`, made on first use. Valid until the next Get: a page that
    /// grows moves to a bigger texture.
    const Entry& Get(const Sprite& sprite);
    /// Sets the raster scale; a change drops every texture (they are made again on use).
    void SetScale(float scale);
    float scale() const { return scale_; }
    /// Ends a frame: textures of pixel sprites unused for a few seconds are freed.
    void EndFrame();
    /// Frees every texture.
    void Clear();
    size_t pageCount() const { return pages_.size(); }
    /// Sprites that have a texture (or a note that they cannot have one).
    size_t size() const { return entries_.size(); }

    /// Starts drawing `sprite` at `scale` on a thread of its own; the first atlas that needs it
    /// at that scale takes that picture instead of drawing it (waiting for it if need be).
    /// With `keepIn`, the picture is read from that folder if it was kept there by an earlier
    /// run of the same build (see PictureFile), and kept there otherwise.
    static void DrawAhead(std::shared_ptr<const Sprite> sprite, float scale,
                          const std::string& keepIn = {});

    /// Rasterises a drawn sprite at `scale` pixels per canvas unit (capped so that neither side
    /// passes `maxSide`) into straight-alpha ARGB8888 pixels, row by row from the top. Empty
    /// when the sprite has no draw function or no area.
    static std::vector<uint32_t> Rasterise(const Sprite& sprite, float scale, int maxSide,
                                           int* width, int* height);
    /// The same inside a margin of `pad` pixels on every side that repeats the picture's edge
    /// pixels: (width + 2 pad) x (height + 2 pad) pixels; `width` and `height` are the picture's.
    static std::vector<uint32_t> Rasterise(const Sprite& sprite, float scale, int maxSide, int pad,
                                           int* width, int* height);

    /// The size in pixels of a drawn sprite's picture (see Rasterise); false when it has no
    /// draw function or no area.
    static bool RasterSize(const Sprite& sprite, float scale, int maxSide, int* width, int* height);

  private:
    /// Draws the sprite as a `w` x `h` picture inside a margin of `pad` repeated edge pixels,
    /// into `px` (rows `stride` pixels apart). False when cairo could not draw.
    static bool RasteriseInto(const Sprite& sprite, int w, int h, int pad, uint32_t* px,
                              int stride);

    struct Shelf {
        int y, height, x;
    };
    /// A page is laid out as pageSize_ square; drawn into in place, its texture starts with
    /// fewer rows and doubles them as shelves are added, so a page that is little used takes
    /// little memory.
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int nextY = 0;
        int rows = 0;  ///< the texture's height
    };
    static constexpr int kFirstPageRows = 1024;

    Entry Make(const Sprite& sprite);
    bool Place(int w, int h, Page** page, SDL_Point* at);
    /// Gives the page's texture at least `rows` rows, keeping what it holds.
    bool Grow(Page& p, int rows);
    SDL_Texture* NewTexture(int w, int h);

    SDL_Renderer* renderer_;
    int pageSize_ = 2048;
    int maxSide_ = kMaxTextureSize;
    float scale_ = 1;
    bool direct_ = false;  ///< textures are drawn into in place (the software renderer)
    long frame_ = 0;
    std::vector<Page> pages_;
    std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace zv
