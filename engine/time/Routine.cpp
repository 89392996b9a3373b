/*
 * Runs coroutines in slices: Start runs a routine up to its first wait, and the two per-frame
 * passes resume those whose wait is over. An entry holds the root coroutine, while the wait being
 * tested sits in the innermost routine it awaits. Stopping only marks an entry; Collect frees the
 * coroutine frames, and the running_ count puts that off while a routine is executing.
 */
#include "engine/time/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Waits compare with a little slack so that whole multiples of the frame time
// add up to the wait they should (0.1 s waited in 6 frames of 1/60 s).
constexpr double kTimeSlack = 1e-7;
}  // namespace

// Called while the exception is being handled, so the bare throw raises it again to find its type.
// It goes no further than the log: the routine counts as finished, and a routine awaiting it goes
// on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::ErrorF("routine ended by an exception: {}", e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

// Follows the child links down to the innermost unfinished routine, the one that is really
// suspended on a wait.
Routine::Handle RoutineScheduler::Leaf(Routine::Handle root) {
    Routine::Handle h = root;
    while (h.promise().child && !h.promise().child.done())
        h = h.promise().child;
    return h;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner;
    if (owner) e->ownerLife = owner->Life();
    // From here the scheduler owns the coroutine frame, and Collect destroys it.
    e->root = routine.release();
    Entry* raw = e.get();
    // Copied now because Collect may delete the entry before the handle is returned.
    const std::uint64_t id = raw->id;
    entries_.push_back(std::move(e));
    Run(*raw);
    // A routine that ends without waiting is collected here, so its entry is gone.
    if (running_ == 0) Collect();
    return RoutineHandle{id};
}

void RoutineScheduler::Run(Entry& e) {
    if (e.stopped || e.root.done()) return;
    Routine::Handle leaf = Leaf(e.root);
    // The old wait is cleared before resuming, so it cannot be taken for the next one; None is
    // never due.
    leaf.promise().wait = WaitKind::None;
    leaf.promise().predicate = nullptr;
    // While this is above zero, a routine may stop itself without its frame being destroyed under
    // it.
    ++running_;
    leaf.resume();
    --running_;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_)
        if (e->id == handle.id) e->stopped = true;
    if (running_ == 0) Collect();
}

// A null owner matches the routines that were started without one.
void RoutineScheduler::StopAllOf(const Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->stopped = true;
    if (running_ == 0) Collect();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const auto& e : entries_)
        if (e->id == handle.id) return !e->stopped && !e->root.done();
    return false;
}

int RoutineScheduler::Count() const {
    int n = 0;
    for (const auto& e : entries_)
        if (!e->stopped && !e->root.done()) ++n;
    return n;
}

template <typename IsDue>
void RoutineScheduler::ResumeWhere(IsDue&& isDue) {
    ++running_;
    const size_t n = entries_.size();  // routines started meanwhile wait for the next pass
    for (size_t i = 0; i < n; ++i) {
        // Entries live on the heap, so this reference holds even when a resumed routine starts
        // others and the vector grows.
        Entry& e = *entries_[i];
        if (e.stopped || e.root.done()) continue;
        // The owner is gone, so the routine is dropped without being resumed.
        if (e.owner && e.ownerLife.expired()) {
            e.stopped = true;
            continue;
        }
        if (isDue(Leaf(e.root).promise())) Run(e);
    }
    --running_;
    Collect();
}

void RoutineScheduler::ResumeDue(double gameTime, double realTime, long long frame) {
    ResumeWhere([&](const Routine::promise_type& p) {
        switch (p.wait) {
            case WaitKind::Frames:
                // Here p.frame is the target: WaitFrames{1} begun in frame 10 is due in frame 11.
                return frame >= p.frame;
            case WaitKind::GameTime:
                // Here p.frame is the frame the wait began in, so even a wait of 0 seconds lasts
                // until a later frame.
                return frame > p.frame && gameTime + kTimeSlack >= p.until;
            case WaitKind::RealTime:
                return frame > p.frame && realTime + kTimeSlack >= p.until;
            case WaitKind::Until:
                return frame > p.frame && p.predicate && p.predicate();
            case WaitKind::None:
            case WaitKind::EndOfFrame:
                return false;
        }
        return false;
    });
}

void RoutineScheduler::ResumeEndOfFrame(long long frame) {
    ResumeWhere([frame](const Routine::promise_type& p) {
        return p.wait == WaitKind::EndOfFrame && p.frame <= frame;
    });
}

void RoutineScheduler::Collect() {
    // Stable, so the remaining routines keep being resumed in the order they were started.
    auto dead = std::stable_partition(entries_.begin(), entries_.end(), [](const auto& e) {
        return !(e->stopped || e->root.done());
    });
    std::vector<std::unique_ptr<Entry>> gone;
    for (auto it = dead; it != entries_.end(); ++it)
        gone.push_back(std::move(*it));
    entries_.erase(dead, entries_.end());
    // Destroying a frame runs the destructors of its locals, which may call back into the
    // scheduler; entries_ is already in order by then.
    for (auto& e : gone)
        e->root.destroy();
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries_)
        e->stopped = true;
    if (running_ == 0) Collect();
}

}  // namespace engine
