#pragma once

namespace engine {

// A polite stop from outside (SIGTERM, SIGINT: a session ending, Ctrl+C) ends the frame loop
// instead of the process, so that the saves still being written reach the disk before the
// program exits. Install once at start, before the window (which then leaves these signals to
// us). A second signal of the same kind while stopping is not needed: the stop is already asked.
void InstallStopSignals();

// True once a stop signal arrived; the frame loop's keep-going test reads it.
bool StopRequested();

// Which signal asked for the stop (0 while none did).
int StopSignal();

}  // namespace engine
