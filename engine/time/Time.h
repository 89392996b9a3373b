#pragma once

namespace engine {

// Clocks of the running world. Game time is scaled by the time scale (0 freezes
// it: no physics steps, game-time waits stand still); real time is not.
class Time {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // A frame never advances game time by more than this, so a stall does not
    // become a burst of physics steps.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    static float deltaTime();          // scaled seconds of this frame
    static float unscaledDeltaTime();  // real seconds of this frame
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static double time();          // scaled seconds since start
    static double unscaledTime();  // real seconds since start
    static double fixedTime();     // scaled seconds of the physics steps run
    static double realtimeSinceStartup() { return unscaledTime(); }
    static long long frameCount();  // frames since start; the first frame is 1
    static float timeScale();
    static void SetTimeScale(float scale);
};

}  // namespace engine
