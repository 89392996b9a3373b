/*
 * Turns SIGTERM and SIGINT into a number that the program polls. The handler only stores the
 * signal in a lock-free atomic; nothing sets it back to 0, and a later signal of the other kind
 * replaces it.
 */
#include "engine/platform/StopSignals.h"

#include <atomic>
#include <csignal>

namespace engine {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void OnStopSignal(int sig) {
    g_signal.store(sig, std::memory_order_relaxed);
}

}  // namespace

void InstallStopSignals() {
#if !defined(__EMSCRIPTEN__)
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Blocking system calls that can be restarted go on after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool StopRequested() {
    return g_signal.load(std::memory_order_relaxed) != 0;
}

int StopSignal() {
    return g_signal.load(std::memory_order_relaxed);
}

}  // namespace engine
