#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

/// A picture with a size in canvas units (1/96 of a world unit) and a pivot. Most sprites are
/// drawn once by cairo from a draw function; others are cut from downloaded pixels.
class Sprite {
  public:
    /// Draws the sprite into a cairo context already scaled so that the box spans
    /// (0, 0)-(size.x, size.y) in canvas units, y down (cairo's convention).
    using DrawFn = std::function<void(cairo_t* cr, double width, double height)>;

    /// Registers a drawn sprite under a resource path ("Sprites/Ball/starBall"). Registering a
    /// path again replaces its sprite (the new one has a new id).
    static void Register(const std::string& path, Vec2 size, DrawFn draw,
                         Vec2 pivot = {0.5f, 0.5f});
    /// A drawn sprite that is not registered under any path (engine defaults, one-off art).
    static std::shared_ptr<Sprite> Create(Vec2 size, DrawFn draw, Vec2 pivot = {0.5f, 0.5f});
    /// The sprite at `path`, or null with one log line when there is none.
    static std::shared_ptr<Sprite> Load(const std::string& path);
    /// Same as Load, without the log line for a missing path.
    static std::shared_ptr<Sprite> Find(const std::string& path);
    /// Every registered path, sorted.
    static std::vector<std::string> Paths();
    /// A sprite cut from a rectangle (in pixels, from the top-left) of RGBA8 pixels. Its size is
    /// the cut's size, one canvas unit per pixel. The rectangle is clipped to the image; bad
    /// pixels (too few bytes) or an empty cut log one line and give null.
    static std::shared_ptr<Sprite> FromPixels(std::shared_ptr<const std::vector<uint8_t>> rgba,
                                              int width, int height, Rect pixelRect,
                                              Vec2 pivot = {0.5f, 0.5f});

    const std::string& path() const { return path_; }
    Vec2 size() const { return size_; }
    Vec2 pivot() const { return pivot_; }
    const DrawFn& draw() const { return draw_; }
    // Pixel sprites:
    const std::shared_ptr<const std::vector<uint8_t>>& pixels() const { return pixels_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    Rect pixelRect() const { return pixelRect_; }
    /// A number that no other sprite has: the renderer's texture cache key.
    uint64_t id() const { return id_; }

    Sprite(std::string path, Vec2 size, Vec2 pivot);

  private:
    std::string path_;
    Vec2 size_;
    Vec2 pivot_;
    DrawFn draw_;
    std::shared_ptr<const std::vector<uint8_t>> pixels_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    Rect pixelRect_{};
    uint64_t id_;
};

}  // namespace zv
