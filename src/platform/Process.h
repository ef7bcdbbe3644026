#pragma once

#include "platform/ExitStatus.h"
#include "platform/ProcessTree.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class StopPhase {
    None,   // no stop under way
    Asked,  // asked to end (SIGTERM); forced at the deadline
    Forced, // killed; the deadline is how long we wait for it to go before calling the kill refused
};

// What we keep of a launched server: its id and the process group it leads, what tells it apart from a later
// process with the same id, and what it has started. A process is recorded exactly when pid is non-zero; the
// calls below clear the record once the process is gone, so that a pid is never waited for (or signalled) twice.
// On Windows it also holds the process and the job that holds it and everything it starts; the job ends all of
// them when its last handle closes, so our servers go with us however we end.
struct ProcessRecord {
    long pid = 0;
    long group = 0;                    // made for it at the launch: its id is the server's
    long session = 0;                  // the session it runs in (0 where the system has none)
    unsigned long long startTime = 0;  // since boot, in the system's clock ticks
    std::string boot;                  // which run of the system it started in; empty where that cannot be told
    std::string executable;            // the file it ran when started, as the system names it
    bool adopted = false;              // started by an earlier Tarnwick: not our child, watched without waiting
    std::vector<ProcessIdentity> tree; // its descendants as last seen, also those that left its group
    std::chrono::steady_clock::time_point childrenLookedAt{}; // when a poll last looked for new children

    StopPhase stopPhase = StopPhase::None;
    std::chrono::steady_clock::time_point stopDeadline{};
#ifdef _WIN32
    void* process = nullptr; // HANDLE
    void* job = nullptr;     // HANDLE
#else
    // A server taken over is held from then on by a descriptor of that very process: its end is seen, and it is
    // signalled, through this, never through an id that a later process may have by then. Shared by copies.
    std::shared_ptr<const int> handle;
#endif
};

// Splits an argument text into words at runs of blanks; no quoting, no empty words. This is how a server
// started on Linux receives the argument text.
std::vector<std::string> SplitArguments(const std::string& text);

// True when `text` holds a space or a tab. A value that must reach the server as one word cannot hold
// either: servers cut their command line into words there (a Windows server at tabs as well).
inline bool HoldsBlank(std::string_view text) {
    return text.find_first_of(" \t") != std::string_view::npos;
}

// True when `path` names a regular file that opens for reading (a relative name against our current
// directory). A directory or a device is no program to start.
bool FileCanBeOpened(const std::string& path);

// Launches `program` with the argument text `arguments` in `workingDir`, without a shell, with our environment.
// A relative `program` is taken from our current directory, not from `workingDir`.
// On Linux the child gets argv = {program, SplitArguments(arguments)...}, a process group of its own, default
// signal handling, an empty signal mask, /dev/null as its standard input (a server reading a terminal it does not
// own would be stopped) and only fds 0-2. On Windows `arguments` is the child's whole command
// line as it stands (no splitting, no quoting added); the child runs in a job of its own, in a process group of
// its own (so Ctrl+C in our console reaches us alone), and inherits no handles but its standard streams.
// With an `outputPath`, the child's standard output and error go to that file, opened for appending
// (created if missing): the server writes to it directly, so it never waits on us.
// False (with the system's reason in `error`) when the process could not be created or could not run
// the program; `record` is filled only on success.
bool SpawnProcess(const std::string& program, const std::string& arguments, const std::string& workingDir,
                  ProcessRecord& record, std::string& error, const std::string& outputPath = {});

enum class Adoption {
    Adopted,
    Gone,     // nothing runs under the recorded id that started when the record says: ended, or the id used again
    Mismatch, // the recorded process runs, but not as recorded (another group or session): it is left alone
};

// Takes over a server that an earlier Tarnwick started and recorded (the record marked adopted) when its id
// names the process that started at the recorded time in the recorded run of the system, and that process still
// leads the group made for it, in the recorded session. Its program is not compared where the run of the
// system can be told: a server started through a script that runs it in its place has changed program since.
// On Windows, where a process has no group, its program must match instead. Nothing is signalled.
Adoption AdoptProcess(ProcessRecord& record);

enum class PollResult { Running, Ended };

// A helper that has left its server's group and lost its parent is ours (see BecomeChildSubreaper) and no
// longer tells whose it was. Claim takes every such child of ours to be this record's: right only while no
// other server of ours runs.
enum class Orphans { Leave, Claim };

// Never blocks. When the process has ended, whatever it left behind (the rest of its group, its descendants)
// is killed, the process is reaped (when it is ours) and the record cleared; a process that ends is never
// mistaken for one still running, and leaves nothing running behind. While a stop is under way this drives the
// stop (below) and reports Ended once it is done. `ended`, when given, then receives how it ended (unknown for
// a process that was not our child, or that a stop ended).
PollResult PollProcess(ProcessRecord& record, ExitStatus* ended = nullptr, Orphans orphans = Orphans::Leave);

// Asks the process, its group and its descendants to end (SIGTERM), giving them `grace` before they are
// killed; a grace of zero kills at once. Never blocks: ContinueStop carries the stop on.
void BeginStop(ProcessRecord& record, std::chrono::milliseconds grace, Orphans orphans = Orphans::Leave);

enum class StopProgress {
    Stopping, // still waiting; call again
    Stopped,  // the process and its group and descendants are gone; the record is cleared
    Refused,  // killed, yet still there after a while: the record is kept and the stop abandoned
};

// One non-blocking step of a stop begun with BeginStop: reaps what has ended, kills everything at the deadline.
StopProgress ContinueStop(ProcessRecord& record, Orphans orphans = Orphans::Leave);

// A stop that kills at once and waits (briefly) for the process to go. False, with the record kept, when the
// kill was refused or the process did not go away in time.
bool TerminateProcessTree(ProcessRecord& record, Orphans orphans = Orphans::Leave);

} // namespace platform
