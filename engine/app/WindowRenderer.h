#pragma once

struct SDL_Window;
struct SDL_Renderer;

namespace zv {

/// Makes the renderer of a game window, or null (SDL_GetError says why). With a GPU it is
/// the accelerated renderer with vsync, falling back to SDL's software renderer. Without one,
/// GL could only be a software rasteriser, which takes a fifth of a second to start and then
/// draws the game with more CPU and twice the memory of SDL's own software renderer: so it is
/// the software renderer from the start, presenting to the window without GL. SDL_RENDER_DRIVER,
/// when set, has the last word.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

/// True when the machine has a GPU that GL can draw with (a DRM render node or the NVIDIA
/// device).
bool HasGpu();

}  // namespace zv
