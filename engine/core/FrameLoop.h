#pragma once

#include <functional>

namespace engine {

class World;

// The frame, in this order (World::RunFrame):
//
//  1. clocks advance (real time by the frame's wall-clock time; game time by
//     that times the time scale, at most 1/3 s); the frame counter goes up by 1
//  2. systems' BeginFrame: input is read
//  3. work posted to the main loop (service completions), then app pause/resume
//  4. OnFirstFrame of every component enabled since the last frame
//  5. physics steps: for every 0.02 s of game time gathered, every component's
//     OnPhysicsStep, then the physics system's step (which delivers trigger and
//     collision callbacks); none while the time scale is 0
//  6. OnFrame of every live component, in object creation order
//  7. routines whose waits are over (game time, real time, frames), then tweens
//  8. OnAfterFrame
//  9. systems' Canvas (layout), then Render
// 10. routines waiting for the end of the frame
// 11. systems' EndFrame
// 12. destruction that is due, then a scene load that was asked for
//
// Components created during a frame get OnFirstFrame at step 4 of the next one.

// Where a runner takes time from: the wall clock for the program, a fake one
// for tests (advance N frames of a given length without sleeping).
class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual double Now() = 0;  // seconds
    virtual void SleepUntil(double t) = 0;
};

class WallClock : public FrameClock {
  public:
    double Now() override;
    void SleepUntil(double t) override;
};

// A clock that moves on by exactly one frame each time it is read, whatever the wall clock
// says, so every frame of a run advances the same time on any machine, however loaded. Paced,
// it holds the frames to that rate of the wall clock (sleeping when early; a frame that comes
// late is not caught up by a burst of quick ones); unpaced it never sleeps.
class SteppedClock : public FrameClock {
  public:
    explicit SteppedClock(double frameSeconds = 1.0 / 60.0, bool paced = false)
        : frame_(frameSeconds), paced_(paced) {}
    double Now() override { return now_ += frame_; }
    void SleepUntil(double t) override;

  private:
    double frame_;
    bool paced_;
    double now_ = 0.0;
    WallClock wall_;
    bool started_ = false;
    double wallAtZero_ = 0.0;  // the wall-clock time at which this clock read 0
};

// Drives a world's frames.
class FrameRunner {
  public:
    explicit FrameRunner(World& world) : world_(world) {}

    // One frame that took dt seconds of real time (tests).
    void Step(double dt);
    // frames frames of dt seconds each.
    void Advance(int frames, double dt = 1.0 / 60.0);
    // Frames of dt until at least seconds of real time have passed.
    void AdvanceSeconds(double seconds, double dt = 1.0 / 60.0);
    // Frames of dt until the condition holds or maxFrames ran; true if it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames, double dt = 1.0 / 60.0);

    // The program's loop against a clock: frames until keepGoing says no, the
    // world asks to quit, or maxFrames (if >= 0) ran. Keeps world.targetFrameRate.
    // beforeFrame runs before each frame (the window polls events there).
    void Run(FrameClock& clock, const std::function<bool()>& keepGoing, long long maxFrames = -1);

    long long framesRun() const { return framesRun_; }

  private:
    World& world_;
    long long framesRun_ = 0;
};

}  // namespace engine
