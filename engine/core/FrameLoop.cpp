#include "engine/core/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/core/World.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#endif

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
    // The slack absorbs rounding: ten steps of 0.1 add up to just under 1.0, which would otherwise
    // cost an eleventh frame.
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

#ifdef __EMSCRIPTEN__
namespace {

// The browser's loop: it calls Tick at every display refresh, and main returns into it after
// Run. What main made stays alive: its stack is not unwound.
struct BrowserLoop {
    FrameRunner* runner = nullptr;
    World* world = nullptr;
    FrameClock* clock = nullptr;
    std::function<bool()> keepGoing;
    long long maxFrames = -1;
    double last = 0.0;
    double nextDue = 0.0;
    bool hidden = false;

    bool Over() const {
        return world->quitRequested() || (maxFrames >= 0 && runner->framesRun() >= maxFrames) ||
               (keepGoing && !keepGoing());
    }

    void Frame(double now) {
        runner->Step(std::max(0.0, now - last));
        last = now;
        if (runner->framesRun() == 1) {
            // The page takes its loading screen away (and notes the time) once a frame is up.
            EM_ASM({
                if (Module["onFirstFrame"]) Module["onFirstFrame"](performance.now());
            });
        }
    }

    static void Tick(void* arg) {
        BrowserLoop& l = *static_cast<BrowserLoop*>(arg);
        if (l.Over()) {
            emscripten_cancel_main_loop();
            return;
        }
        const double now = l.clock->Now();
        const int fps = l.world->targetFrameRate;
        if (fps > 0) {
            // A display faster than the cap (120 Hz) skips the refreshes that come early; a
            // little slack keeps a 60 Hz display's jitter from dropping frames.
            if (now < l.nextDue - 0.4 / fps) return;
            l.nextDue = std::max(l.nextDue + 1.0 / fps, now - 0.25);
        }
        l.Frame(now);
    }

    // The page going hidden is the app's pause and coming back its resume. The browser stops
    // calling frames on a hidden page, so the frame that tells the game runs at once; then
    // the files the game wrote are handed to the page's store.
    static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
        BrowserLoop& l = *static_cast<BrowserLoop*>(arg);
        const bool hidden = e->hidden != 0;
        if (hidden == l.hidden) return EM_FALSE;
        l.hidden = hidden;
        l.world->SetAppPaused(hidden);
        if (l.Over()) return EM_FALSE;
        const double now = l.clock->Now();
        l.Frame(now);
        l.nextDue = now;
        if (hidden) {
            EM_ASM({
                if (Module["syncDataFolder"]) Module["syncDataFolder"]();
            });
        }
        return EM_FALSE;
    }
};

}  // namespace
#endif

void FrameRunner::Run(FrameClock& clock, const std::function<bool()>& keepGoing,
                      long long maxFrames) {
#ifdef __EMSCRIPTEN__
    // In a page the browser owns the loop; under node (tests, tools) the loop below serves.
    if (EM_ASM_INT({ return typeof window == 'object' && typeof document == 'object'; })) {
        static BrowserLoop loop;
        loop.runner = this;
        loop.world = &world_;
        loop.clock = &clock;
        loop.keepGoing = keepGoing;
        loop.maxFrames = maxFrames;
        loop.last = loop.nextDue = clock.Now();
        emscripten_set_visibilitychange_callback(&loop, EM_FALSE, &BrowserLoop::Visibility);
        // Frames at the display's refresh (requestAnimationFrame); this call does not return.
        emscripten_set_main_loop_arg(&BrowserLoop::Tick, &loop, 0, EM_TRUE);
        return;
    }
#endif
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
