/*
 * Gives each process call a fixed answer without touching the system: no words, no file that
 * opens, a failed launch, a process already ended, and a stop that reports success.
 */
#include "platform/Process.h"

// TEMPORARY STUB, replaced by the process layer.
namespace platform {
std::vector<std::string> SplitArguments(const std::string&) { return {}; }
bool FileCanBeOpened(const std::string&) { return false; }
SpawnResult SpawnProcess(const std::string&, const std::vector<std::string>&, const std::string&, ProcessRecord&,
                         std::string&) {
    return SpawnResult::Failed;
}
PollResult PollProcess(const ProcessRecord&) { return PollResult::Ended; }
bool TerminateProcessTree(const ProcessRecord&) { return true; }
} // namespace platform
