#pragma once

namespace engine {

// Stops in the debugger when one is attached (a development aid); otherwise
// only logs the request.
void RequestDebuggerPause();
bool IsDebuggerAttached();

}  // namespace engine
