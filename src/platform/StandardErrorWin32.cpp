#include "platform/StandardError.h"

namespace platform {

// There is no journal on Windows; a service's output goes wherever its host sends it.
bool StandardErrorIsJournal() {
    return false;
}

// A write to a pipe whose reader has gone fails there, and never ends the writer.
void IgnoreBrokenPipe() {}

} // namespace platform
