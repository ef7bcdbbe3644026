#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A process id alone stops naming the same process once that process has ended and the id is reused; the id
// together with the start time does not.
struct ProcessIdentity {
    long pid = 0;
    unsigned long long startTime = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// What the system says about a live (or not yet reaped) process.
struct ProcessInfo {
    ProcessIdentity identity;
    long parent = 0;
    long group = 0;
    long session = 0;
    bool ended = false; // a zombie: it has exited and waits to be reaped by its parent
};

// Nothing when there is no such process (or it cannot be read).
std::optional<ProcessInfo> ReadProcessInfo(long pid);

// The file the process runs, as the system names it; a file replaced or deleted since the start is named by
// the path it had. Empty when it cannot be read.
std::string ReadProcessExecutable(long pid);

// True while `identity` still names a process that has not ended.
bool IsRunning(const ProcessIdentity& identity);

// The processes started by `pid` (its direct children), whatever their group or session.
std::vector<long> ChildrenOf(long pid);

// The processes started by `pid`'s main thread, in one small read where ChildrenOf looks at every thread; what
// a supervisor polls at every tick. Nothing where the system keeps no such list (then ChildrenOf is the way).
std::optional<std::vector<long>> MainThreadChildrenOf(long pid);

// Our own process id.
long OwnProcessId();

// Makes this process the one that inherits the orphans of its descendants, so a server's helper that has left
// its process group can still be found (and is ours to reap) once its parent is gone. False where not supported.
bool BecomeChildSubreaper();

// Reaps every ended child of ours except the listed ones (servers whose end their records have yet to notice).
// Never blocks.
void ReapEndedChildren(const std::vector<long>& keep);

// Ends (at once, with no chance to clean up) every child of ours but the listed ones, with all their
// descendants, and reaps what ended. For the last moment of the program: what is left then is a stray.
void KillOtherChildren(const std::vector<long>& keep);

} // namespace platform
