/*
 * Builds sprites in two ways, from a draw function or from a cut of shared RGBA pixels, and keeps
 * the registered ones in one map by path. Register goes through Create and then stores the result;
 * Load is Find plus a log line. Sprites from Create or FromPixels stay out of the map, so they
 * live only as long as a caller holds them.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "engine/core/Log.h"

namespace zv {

namespace {
// Built on first call, so registering during static initialisation finds a ready map.
std::map<std::string, std::shared_ptr<Sprite>>& Registry() {
    static std::map<std::string, std::shared_ptr<Sprite>> r;
    return r;
}

// Starts at 1, so 0 is free to mean no sprite; atomic, so threads creating sprites at once get
// different ids.
uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

Sprite::Sprite(std::string path, Vec2 size, Vec2 pivot)
    : path_(std::move(path)), size_(size), pivot_(pivot), id_(NextId()) {}

std::shared_ptr<Sprite> Sprite::Create(Vec2 size, DrawFn draw, Vec2 pivot) {
    auto s = std::make_shared<Sprite>(std::string(), size, pivot);
    s->draw_ = std::move(draw);
    return s;
}

void Sprite::Register(const std::string& path, Vec2 size, DrawFn draw, Vec2 pivot) {
    auto s = Create(size, std::move(draw), pivot);
    s->path_ = path;
    // A replaced sprite stays alive for those still holding it.
    Registry()[path] = std::move(s);
}

std::shared_ptr<Sprite> Sprite::Find(const std::string& path) {
    auto& r = Registry();
    auto it = r.find(path);
    return it == r.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path) {
    auto s = Find(path);
    if (!s) Log::Print("Sprite \"" + path + "\" is not registered");
    return s;
}

std::vector<std::string> Sprite::Paths() {
    std::vector<std::string> out;
    for (auto& [path, s] : Registry())
        out.push_back(path);
    return out;
}

std::shared_ptr<Sprite> Sprite::FromPixels(std::shared_ptr<const std::vector<uint8_t>> rgba,
                                           int width, int height, Rect pixelRect, Vec2 pivot) {
    if (!rgba || width <= 0 || height <= 0 ||
        rgba->size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Print("Sprite from pixels refused: " + std::to_string(width) + "x" +
                   std::to_string(height) + " image with " +
                   std::to_string(rgba ? rgba->size() : 0) + " bytes");
        return nullptr;
    }
    // Whole pixels only, clipped to the image.
    float x0 = std::clamp(std::round(pixelRect.x), 0.f, static_cast<float>(width));
    float y0 = std::clamp(std::round(pixelRect.y), 0.f, static_cast<float>(height));
    // The far edge is rounded, not the width: x 2.4 with width 3.4 gives 2 to 6, four pixels.
    float x1 =
        std::clamp(std::round(pixelRect.x + pixelRect.width), 0.f, static_cast<float>(width));
    float y1 =
        std::clamp(std::round(pixelRect.y + pixelRect.height), 0.f, static_cast<float>(height));
    // Written as a negation so that NaN edges are refused too.
    if (!(x1 > x0 && y1 > y0)) {
        Log::Print("Sprite from pixels refused: the cut lies outside the " + std::to_string(width) +
                   "x" + std::to_string(height) + " image");
        return nullptr;
    }
    Rect cut{x0, y0, x1 - x0, y1 - y0};
    auto s = std::make_shared<Sprite>(std::string(), cut.size(), pivot);
    // Shares the whole image instead of copying the cut.
    s->pixels_ = std::move(rgba);
    s->pixelWidth_ = width;
    s->pixelHeight_ = height;
    s->pixelRect_ = cut;
    return s;
}

}  // namespace zv
