#pragma once

#include <string>
#include <vector>

namespace platform {

// What we keep of a launched server: its id and the process group it leads.
// A process is recorded exactly when pid is non-zero.
struct ProcessRecord {
    long pid = 0;
    long group = 0;
};

enum class SpawnResult { Started, CannotOpen, Failed };

// Splits an argument text into words at runs of blanks; no quoting, no empty words.
std::vector<std::string> SplitArguments(const std::string& text);

// True when the file can be opened for reading (relative names against our current directory).
bool FileCanBeOpened(const std::string& path);

// Launches `program` with argv = {program, words...} in `workingDir`, in a process group of its own,
// without a shell. On failure `error` receives the system's reason.
SpawnResult SpawnProcess(const std::string& program, const std::vector<std::string>& words,
                         const std::string& workingDir, ProcessRecord& record, std::string& error);

enum class PollResult { Running, Ended };

// Never blocks; an ended child is reaped at once.
PollResult PollProcess(const ProcessRecord& record);

// Kills the record's process group and reaps the process. False when the kill was refused.
bool TerminateProcessTree(const ProcessRecord& record);

} // namespace platform
