/*
 * Looks for a graphics device under /dev and picks between SDL's accelerated and software
 * renderers on the result.
 */
#include "engine/app/WindowRenderer.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

namespace zv {

bool HasGpu() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    // Given an error code, a missing /dev/dri yields an empty range instead of an exception, so
    // the answer is then false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    // An empty SDL_RENDER_DRIVER counts as unset; any other value skips the GPU test.
    if ((!chosen || !*chosen) && !HasGpu()) {
        // The window's own surface, shown with X's shared memory instead of through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Log::Print("No GPU; drawing in software");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer) return renderer;
    Log::Print("No accelerated renderer; drawing in software");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace zv
