/*
 * Posix decoding of waitpid statuses, with signal names built from the C library's abbreviations.
 */
#include "platform/ExitStatus.h"

#include <cstring>
#include <sys/wait.h>

namespace platform {

ExitStatus DecodeWaitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return ExitStatus::Exited(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus))
        return ExitStatus::Signalled(WTERMSIG(waitStatus));
    // A stopped or continued status is neither exited nor signalled, so it stays Unknown.
    return {};
}

std::string SignalName(int signal) {
    const char* abbrev = ::sigabbrev_np(signal);
    return abbrev != nullptr ? std::string("SIG") + abbrev : std::string();
}

} // namespace platform
