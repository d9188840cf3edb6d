#pragma once

namespace zv {

/// The game's clock. Frames are a fixed 1/60 s of real time; game time is real time scaled by
/// `timeScale` (0 halts physics, game-time waits and every per-second step).
class Time {
  public:
    static constexpr float kFrame = 1.f / 60.f;
    /// Game time of this frame: kFrame x timeScale.
    static float deltaTime();
    static float unscaledDeltaTime();
    /// Game time since the world began.
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long frameCount();
};

}  // namespace zv
