#include "engine/app/Engine.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/app/WindowRenderer.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/InputRouter.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace zv {

namespace {
Engine* g_engine = nullptr;
constexpr int kMaxFramesPerPicture = 5;

Key KeyOf(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + (code - SDLK_a));
    if (code >= SDLK_F1 && code <= SDLK_F12) return Key(int(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::None;
    }
}

unsigned ModsOf(Uint16 mod) {
    unsigned mods = KeyMod::None;
    if (mod & KMOD_CTRL) mods |= KeyMod::Ctrl;
    if (mod & KMOD_SHIFT) mods |= KeyMod::Shift;
    if (mod & KMOD_ALT) mods |= KeyMod::Alt;
    return mods;
}

// The video drivers for the displays this session names: x11 for $DISPLAY, wayland for
// $WAYLAND_DISPLAY, in SDL's own order of preference. Left to itself SDL tries every driver it
// has, lets each failure print its line, and ends in its in-memory one, whose window nobody
// sees. Empty: no display is named.
std::string NamedDisplayDrivers() {
    auto named = [](const char* var) {
        const char* v = std::getenv(var);
        return v && *v;
    };
    std::string drivers;
    if (named("DISPLAY")) drivers = "x11";
    if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}
}  // namespace

Engine* Engine::Current() {
    return g_engine;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), previous_(g_engine) {
    g_engine = this;
    if (options_.seed) Random::Seed(*options_.seed);

    // The window first: without a display there is no sound device to open either.
    if (!options_.headless && !OpenWindow()) options_.headless = true;

    prefs_ = options_.prefsPath.empty() ? std::make_unique<Prefs>()
                                        : std::make_unique<Prefs>(options_.prefsPath);
    world_.SetService<Prefs>(prefs_.get());
    http_ = std::make_unique<HttpClient>();
    world_.SetService<HttpClient>(http_.get());
    mixer_ = std::make_unique<Mixer>(!options_.headless && options_.audio);
    world_.SetService<Mixer>(mixer_.get());

    world_.AddHook(Phase::Network, [this] { http_->Step(); });
    input_ = std::make_unique<InputRouter>(world_);
    physics_ = std::make_unique<PhysicsWorld>(world_);
    world_.AddHook(Phase::EndOfFrame, [this] {
        prefs_->CommitFrame();
        // Without a device the voices still keep time, so sounds start, end and loop alike.
        if (!mixer_->HasDevice()) mixer_->Advance(world_.unscaledDeltaTime());
    });
    if (sdlRenderer_) renderer_ = std::make_unique<Renderer>(sdlRenderer_);
}

bool Engine::OpenWindow() {
    // A driver named in $SDL_VIDEODRIVER is the caller's choice (tests name "dummy").
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !*asked) {
        const std::string drivers = NamedDisplayDrivers();
        if (drivers.empty()) {
            noDisplay_ = true;
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        noDisplay_ = true;  // the display named does not answer
        return false;
    }
    sdlVideo_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("No window: ") + SDL_GetError());
        return false;
    }
    sdlRenderer_ = CreateWindowRenderer(window_);
    if (!sdlRenderer_) {
        Log::Error(std::string("No renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

Engine::~Engine() {
    // Every object goes before the systems its components talk to.
    world_.Clear();
    renderer_.reset();
    input_.reset();
    physics_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    mixer_.reset();
    http_.reset();
    prefs_.reset();
    g_engine = previous_;
}

void Engine::HandleEvents(bool& quit) {
    SDL_Event e;
    auto screen = [](float x, float y) { return Vec2{x, Camera::kScreenHeight - y}; };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    input_->PointerDown(screen(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) input_->PointerMove(screen(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    input_->PointerUp(screen(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_KEYDOWN: {
                if (e.key.repeat) break;  // a held key presses once
                const Key key = KeyOf(e.key.keysym.sym);
                const unsigned mods = ModsOf(e.key.keysym.mod);
                if (key == Key::Q && mods == KeyMod::Ctrl) {
                    quit = true;
                } else if (key == Key::F11 && mods == KeyMod::None) {
                    ToggleFullscreen();
                } else if (key != Key::None) {
                    input_->KeyDown(key, mods);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    world_.SendApplicationFocus(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    world_.SendApplicationFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    renderer_->Invalidate();  // the window's pixels may be gone
                break;
            default:
                break;
        }
    }
}

void Engine::ToggleFullscreen() {
    if (!window_) return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Print(std::string("Full screen: ") + SDL_GetError());
}

bool Engine::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
}

int Engine::RunWindow(long maxFrames) {
    if (!renderer_) {
        Log::Print("RunWindow needs a window; running headless frames instead");
        world_.Frames(maxFrames > 0 ? int(maxFrames) : 60);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(Time::kFrame);
    auto last = Clock::now();
    std::chrono::duration<double> owed{0};
    long frames = 0;
    bool quit = false;
    if (renderer_->Draw(world_)) renderer_->Present();  // the scene as it was built
    if (options_.firstPicture) std::exchange(options_.firstPicture, nullptr)();
    while (!quit) {
        HandleEvents(quit);
        auto now = Clock::now();
        owed += (now - last) * speed_;
        last = now;
        // The game advances in fixed frames: several per picture on a slow display, none on a
        // fast one; time beyond five frames (at the speed set) is dropped rather than
        // fast-forwarded.
        int run = 0;
        while (owed >= frame && run < kMaxFramesPerPicture * speed_) {
            world_.Frame();
            owed -= frame;
            ++run;
            if (maxFrames > 0 && ++frames >= maxFrames) quit = true;
        }
        if (owed >= frame) owed = std::chrono::duration<double>(0);
        // One picture for the frames just run, when they changed what is shown; with vsync the
        // present waits for the display.
        if (run > 0 && renderer_->Draw(world_)) renderer_->Present();
        if (quit) break;
        // Until the next frame is due there is nothing new to show: sleep, waking for input
        // (the event stays queued for the next round).
        const auto wait = std::chrono::duration<double, std::milli>(frame - owed).count();
        if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait)));
    }
    return 0;
}

bool Engine::Screenshot(const std::string& path, int width, int height) {
    auto offscreen = Renderer::Offscreen(width, height);
    if (!offscreen) {
        Log::Error("screenshot: no offscreen renderer");
        return false;
    }
    offscreen->Draw(world_);
    return offscreen->WritePng(path);
}

}  // namespace zv
