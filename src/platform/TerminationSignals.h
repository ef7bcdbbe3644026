#pragma once

namespace platform {

// SIGINT, SIGTERM and SIGHUP are turned into bytes (the signal number) on a pipe, so that the event
// loop can close the program in order, ending its servers, instead of the process dying on the spot.
// Returns the pipe's non-blocking read end, or -1 when it could not be set up. Installing again
// returns the same descriptor.
int InstallTerminationSignalPipe();

// Empties the pipe without blocking; the last signal number read, or 0 when nothing had arrived.
int ReadTerminationSignals(int fd);

} // namespace platform
