/*
 * Windows forms: every status is an exit code, and signals have no names.
 */
#include "platform/ExitStatus.h"

namespace platform {

ExitStatus DecodeWaitStatus(int waitStatus) {
    return ExitStatus::Exited(waitStatus);
}

std::string SignalName(int) {
    return {};
}

} // namespace platform
