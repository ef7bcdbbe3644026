#pragma once

#include "platform/ExitStatus.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What we keep of a launched server: its id and the process group it leads.
// A process is recorded exactly when pid is non-zero; the calls below clear the record
// once they have reaped the process, so that a pid is never waited for (or signalled) twice.
struct ProcessRecord {
    long pid = 0;
    long group = 0;
};

// Splits an argument text into words at runs of blanks; no quoting, no empty words.
std::vector<std::string> SplitArguments(const std::string& text);

// True when `text` holds a space or a tab. A value that must reach the server as one word cannot hold
// either: servers cut their command line into words there (a Windows server at tabs as well).
inline bool HoldsBlank(std::string_view text) {
    return text.find_first_of(" \t") != std::string_view::npos;
}

// True when `path` names a regular file that opens for reading (a relative name against our current
// directory). A directory or a device is no program to start.
bool FileCanBeOpened(const std::string& path);

// Launches `program` with argv = {program, words...} in `workingDir`, without a shell, in a process group
// of its own, with our environment, default signal handling, an empty signal mask and only fds 0-2.
// A relative `program` is taken from our current directory, not from `workingDir`.
// With an `outputPath`, the child's standard output and error go to that file, opened for appending
// (created if missing): the server writes to it directly, so it never waits on us.
// False (with the system's reason in `error`) when the process could not be created or could not run
// the program; `record` is filled only on success.
bool SpawnProcess(const std::string& program, const std::vector<std::string>& words, const std::string& workingDir,
                  ProcessRecord& record, std::string& error, const std::string& outputPath = {});

enum class PollResult { Running, Ended };

// Never blocks. An ended process is reaped at once and the record cleared; `ended`, when given, then
// receives how it ended.
PollResult PollProcess(ProcessRecord& record, ExitStatus* ended = nullptr);

// SIGKILL to the record's process group (and the process itself, should it have left the group), then
// reaps the process and clears the record. False, with the record kept, when the kill was refused or the
// process did not go away in time.
bool TerminateProcessTree(ProcessRecord& record);

} // namespace platform
