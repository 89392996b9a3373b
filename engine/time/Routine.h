#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;

// What a suspended routine waits for.
enum class WaitKind { None, Frames, GameTime, RealTime, EndOfFrame, Until };

// A time-sliced routine: a C++20 coroutine that a component starts with
// StartRoutine. Inside it, co_await one of the waits below, or another Routine
// (which then runs to its end before the caller goes on).
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.5f};        // game time, stands still at time scale 0
//       co_await WaitForSecondsRealtime{1};   // real time, runs at time scale 0
//       co_await WaitFrames{1};               // the next frame
//       co_await WaitForEndOfFrame{};         // after this frame's rendering
//   }
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;   // game or real seconds
        long long frame = 0;  // frame in which the wait began / target frame
        std::function<bool()> predicate;
        Handle continuation;  // the routine that awaits this one
        Handle child;         // the routine this one awaits
        bool finished = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                h.promise().finished = true;
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine runs it inside the caller.
    struct Awaiter {
        Handle child;
        Handle parent{};
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle p) noexcept {
            parent = p;
            child.promise().continuation = p;
            p.promise().child = child;
            p.promise().wait = WaitKind::None;
            return child;
        }
        // The child has finished; it is freed with this expression, so unlink it.
        void await_resume() noexcept {
            if (parent) parent.promise().child = {};
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{handle_}; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
// Clock values the waits read when they begin.
double WaitGameTime();
double WaitRealTime();
long long WaitFrame();
}  // namespace detail

// Waits seconds of game time (scaled; stands still while the time scale is 0).
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::GameTime;
        p.until = detail::WaitGameTime() + seconds;
        p.frame = detail::WaitFrame();
    }
    void await_resume() const noexcept {}
};

// Waits seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::RealTime;
        p.until = detail::WaitRealTime() + seconds;
        p.frame = detail::WaitFrame();
    }
    void await_resume() const noexcept {}
};

// Waits a number of frames (1 = resume in the next frame's routine pass).
struct WaitFrames {
    int frames = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Frames;
        p.frame = detail::WaitFrame() + (frames < 1 ? 1 : frames);
    }
    void await_resume() const noexcept {}
};

// Waits until the end of the current frame, after rendering.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::EndOfFrame;
        p.frame = detail::WaitFrame();
    }
    void await_resume() const noexcept {}
};

// Waits until a condition holds, tested once per frame in the routine pass.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = WaitKind::Until;
        p.predicate = condition;
        p.frame = detail::WaitFrame();
    }
    void await_resume() const noexcept {}
};

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Runs the routines of one world. Owned by the World; game code uses
// Component::StartRoutine.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    int Count() const;

    // The routine pass of a frame: resumes every routine whose wait is over
    // (except end-of-frame waits).
    void ResumeDue(double gameTime, double realTime, long long frame);
    // The end-of-frame pass.
    void ResumeEndOfFrame(long long frame);
    void StopAll();

  private:
    struct Entry {
        std::uint64_t id;
        Component* owner;
        std::weak_ptr<const bool> ownerLife;
        Routine::Handle root;
        bool stopped = false;
    };
    void Run(Entry& e);
    template <typename IsDue>
    void ResumeWhere(IsDue&& isDue);
    void Collect();
    static Routine::Handle Leaf(Routine::Handle root);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    int running_ = 0;
};

}  // namespace engine
