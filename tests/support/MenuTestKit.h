#pragma once
// Helpers for driving the real menu scenes headless: screen points of objects, taps, waiting for
// a scene, and an optional picture of the moment (set ZV_MENU_SHOTS to a folder to keep them).
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Canvas.h"

namespace zv::menutest {

/// The screen point (1080 x 1920, origin bottom-left) over an object's origin, as the main
/// camera maps it (below the advert banner while one shows).
inline Vec2 ScreenOf(const GameObject* o) {
    return Canvas::WorldToScreen(o->transform().position().xy());
}

/// Presses and releases at a screen point, one frame each.
inline void Tap(Engine& e, Vec2 screen) {
    e.input().PointerDown(screen);
    e.Frame();
    e.input().PointerUp(screen);
    e.Frame();
}

inline void TapObject(Engine& e, const GameObject* o) {
    Tap(e, ScreenOf(o));
}

/// Frames until `done` holds, at most `seconds` of frames; returns whether it held.
inline bool RunUntil(Engine& e, float seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        if (done()) return true;
        e.Frame();
    }
    return done();
}

/// From the loading scene to the menu, as a run starts.
inline bool OpenMenuFromLoading(Engine& e) {
    World& w = e.world();
    if (!w.LoadSceneNow("Loading")) return false;
    return RunUntil(e, 5, [&] { return w.activeSceneName() == "Start"; });
}

inline void Shot(Engine& e, const std::string& name) {
    if (const char* dir = std::getenv("ZV_MENU_SHOTS"); dir && *dir)
        e.Screenshot(std::string(dir) + "/" + name + ".png");
}

}  // namespace zv::menutest
