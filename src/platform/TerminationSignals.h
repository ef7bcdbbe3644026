#pragma once

namespace platform {

// SIGINT, SIGTERM and SIGHUP are turned into bytes (the signal number) on a pipe, so that the event
// loop can close the program in order, ending its servers, instead of the process dying on the spot.
// On Windows the console's control events take their place: Ctrl+C gives SIGINT, Ctrl+Break SIGBREAK, and
// closing the console, logging off or shutting down SIGTERM.
// SIGXFSZ is ignored too, so that a write past the file-size limit fails instead of ending the program.
// Returns the pipe's non-blocking read end, or -1 when it could not be set up. Installing again
// returns the same descriptor.
int InstallTerminationSignalPipe();

// What arrived on the pipe during one wait; several signals may come at once.
struct SignalsReceived {
    bool terminate = false;  // SIGINT or SIGTERM (and SIGBREAK on Windows)
    bool reload = false;     // SIGHUP, which a service takes as "re-read your settings"
    bool childEnded = false; // SIGCHLD, once WatchChildEnds has been called
    bool control = false;    // the other handle given to the wait is ready
    bool Any() const { return terminate || reload || childEnded; }
};

// Waits up to `timeoutMs` for signals on the pipe and empties it. A `control` handle (a control channel's,
// -1 for none) ends the wait too when it is ready.
SignalsReceived WaitForSignals(int fd, int timeoutMs, long long control = -1);

// Also puts SIGCHLD on the pipe, so that a supervisor notices a server's end when it happens.
void WatchChildEnds();

// Empties the pipe without blocking; the last signal number read, or 0 when nothing had arrived.
int ReadTerminationSignals(int fd);

} // namespace platform
