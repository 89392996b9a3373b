#include "engine/core/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/core/World.h"

namespace engine {

double WallClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WallClock::SleepUntil(double t) {
    const double now = Now();
    if (t > now) std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
}

void SteppedClock::SleepUntil(double t) {
    if (!paced_) return;
    const double wall = wall_.Now();
    if (!started_) {
        started_ = true;
        wallAtZero_ = wall - now_;
    }
    const double due = wallAtZero_ + t;
    if (wall - due > 0.25)
        wallAtZero_ += wall - due;  // fell behind: go on from here
    else
        wall_.SleepUntil(due);
}

void FrameRunner::Step(double dt) {
    world_.RunFrame(dt);
    ++framesRun_;
}

void FrameRunner::Advance(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

void FrameRunner::AdvanceSeconds(double seconds, double dt) {
    double done = 0.0;
    while (done + 1e-9 < seconds) {
        Step(dt);
        done += dt;
    }
}

bool FrameRunner::RunUntil(const std::function<bool()>& condition, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step(dt);
    }
    return condition();
}

void FrameRunner::Run(FrameClock& clock, const std::function<bool()>& keepGoing,
                      long long maxFrames) {
    double last = clock.Now();
    double nextDue = last;
    while (!world_.quitRequested() && (maxFrames < 0 || framesRun_ < maxFrames)) {
        if (keepGoing && !keepGoing()) break;
        const int fps = world_.targetFrameRate;
        if (fps > 0) {
            nextDue += 1.0 / fps;
            clock.SleepUntil(nextDue);
        }
        const double now = clock.Now();
        if (fps > 0 && now - nextDue > 0.25)
            nextDue = now;  // fell behind: don't catch up in a burst
        Step(now - last);
        last = now;
    }
}

}  // namespace engine
