#pragma once

namespace platform {

// SIGINT, SIGTERM and SIGHUP are turned into bytes (the signal number) on a pipe, so that the event
// loop can close the program in order, ending its servers, instead of the process dying on the spot.
// Returns the pipe's non-blocking read end, or -1 when it could not be set up. Installing again
// returns the same descriptor.
int InstallTerminationSignalPipe();

// Waits up to `timeoutMs` for a signal on the pipe; the last signal number read, or 0 when none came.
int WaitForTerminationSignal(int fd, int timeoutMs);

// True for the signal that asks a service to re-read its settings (SIGHUP) rather than to end.
bool IsReloadSignal(int signal);

// Empties the pipe without blocking; the last signal number read, or 0 when nothing had arrived.
int ReadTerminationSignals(int fd);

} // namespace platform
