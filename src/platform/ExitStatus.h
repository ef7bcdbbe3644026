#pragma once

#include <string>

namespace platform {

// How a process ended, as far as we know: its exit code, the signal that ended it, or nothing (a process
// that was not our child, or whose status was taken by someone else).
struct ExitStatus {
    enum class Kind { Unknown, Exited, Signalled };
    Kind kind = Kind::Unknown;
    int value = 0; // the exit code, or the signal number

    static ExitStatus Exited(int code) { return {Kind::Exited, code}; }
    static ExitStatus Signalled(int signal) { return {Kind::Signalled, signal}; }
    bool operator==(const ExitStatus&) const = default;
};

// The system's wait status (as waitpid gives it) as an ExitStatus. On Windows a process ends only with an exit
// code (a crash too, with a code such as 0xC0000005), so every status is an exit code there.
ExitStatus DecodeWaitStatus(int waitStatus);

// The short name of a signal ("SIGKILL"), or an empty text when the system has none for it (always on Windows).
std::string SignalName(int signal);

} // namespace platform
