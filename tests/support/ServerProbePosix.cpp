/*
 * Answers the probe questions from /proc and signals; a killed child stays a zombie until waited
 * for.
 */
#include "support/ServerProbe.h"

#include "support/ChildProcessProbe.h"

#include <csignal>

namespace probe {

bool KillFromOutside(long pid) {
    // IsAlive counts a zombie as ended, so this returns before the parent reaps it.
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0 && WaitUntil([pid] { return !IsAlive(pid); });
}

platform::ExitStatus KilledFromOutside() {
    return platform::ExitStatus::Signalled(SIGKILL);
}

platform::ExitStatus KilledFromOutsideAsAdopterSees() {
    // An adopter never learns the signal, so it gets the default status.
    return {};
}

bool Runs(long pid) {
    return IsAlive(pid);
}

bool LeftNothing(long pid) {
    return !ReadProcStat(pid).has_value();
}

void Reap(long pid) {
    ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
}

long IdOfEndedProcess() {
    return EndedProcessId();
}

// A file without execute permission.
const char* NotAProgramReason() {
    return "Permission denied";
}

} // namespace probe
