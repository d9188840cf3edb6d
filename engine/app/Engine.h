#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"

struct SDL_Window;
struct SDL_Renderer;

namespace zv {

class PhysicsWorld;
class InputRouter;
class HttpClient;
class Mixer;
class Prefs;
class Renderer;

struct EngineOptions {
    /// No window and no audio device: frames run as fast as asked, nothing is drawn.
    bool headless = true;
    /// Open an audio device (window runs only).
    bool audio = false;
    /// The preferences file; empty keeps the store in memory only.
    std::string prefsPath;
    /// Window size in pixels (the picture letterboxes 9:16 inside it).
    int width = 540, height = 960;
    std::optional<uint64_t> seed;
    std::string title = "Zorvane";
    /// Called once, right after the window shows its first picture.
    std::function<void()> firstPicture;
};

/// The whole engine for one run: the world and every system hooked into its frame, in a
/// window or headless. Systems are reachable as services of the world.
class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    World& world() { return world_; }
    PhysicsWorld& physics() { return *physics_; }
    InputRouter& input() { return *input_; }
    HttpClient& http() { return *http_; }
    Mixer& mixer() { return *mixer_; }
    Prefs& prefs() { return *prefs_; }
    bool headless() const { return options_.headless; }
    /// A window was asked for, but no display could show one (no display named, none
    /// answering, or only SDL's in-memory drivers left): the engine runs headless instead and
    /// the caller decides what to tell the player.
    bool noDisplay() const { return noDisplay_; }
    /// Whether the window fills the screen (F11 switches).
    bool fullscreen() const;
    /// Switches the window between its size and filling the screen.
    void ToggleFullscreen();

    /// One fixed frame of 1/60 s.
    void Frame() { world_.Frame(); }
    void Frames(int n) { world_.Frames(n); }

    /// Runs the window until it is closed or Ctrl+Q is pressed (or `maxFrames` frames, when
    /// positive); F11 switches full screen, other keys go to the input router. Returns the
    /// process exit code.
    int RunWindow(long maxFrames = 0);

    /// How many fixed frames the window runs per 1/60 s of real time (1 by default): a replay
    /// watched faster runs more frames, each exactly as long, so that it stays the same run.
    void SetSpeed(int framesPerFrame) { speed_ = framesPerFrame < 1 ? 1 : framesPerFrame; }
    int speed() const { return speed_; }

    /// Draws the current state offscreen at 1080 x 1920 and writes it as a PNG.
    bool Screenshot(const std::string& path, int width = 1080, int height = 1920);

  private:
    // Opens the window and its renderer; false (with the reason logged, or noDisplay_ set)
    // when there is none.
    bool OpenWindow();
    void HandleEvents(bool& quit);

    EngineOptions options_;
    World world_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<Renderer> renderer_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    bool sdlVideo_ = false;
    bool mouseDown_ = false;
    bool noDisplay_ = false;
    int speed_ = 1;
    Engine* previous_ = nullptr;
};

}  // namespace zv
