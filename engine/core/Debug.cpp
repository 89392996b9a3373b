/*
 * Finds out whether a debugger is tracing the process by reading Linux's process status, and
 * raises a breakpoint signal only then, since an unhandled SIGTRAP would end the program.
 */
#include "engine/core/Debug.h"

#include <csignal>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace engine {

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // The number follows the ten-character label; stoi skips the tab between them, and 0
            // means no tracer.
            return std::stoi(line.substr(10)) != 0;
        }
    }
    return false;
}

void RequestDebuggerPause() {
    if (IsDebuggerAttached()) {
        std::raise(SIGTRAP);
    } else {
        Log::Info("debugger pause requested (no debugger attached)");
    }
}

}  // namespace engine
