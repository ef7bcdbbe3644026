#include "platform/Process.h"

#include "platform/CurrentDirectory.h"
#include "platform/OwnFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// How long a stop waits for a killed server to go before it reports the kill as refused. A killed
// process normally goes within a millisecond; tearing down a very large one can take longer.
constexpr std::chrono::milliseconds kReapTimeout{1000};

// How often a poll of a running server looks for processes it has started. Even one small /proc read costs
// more than the rest of a poll; the look catches a helper before it can leave the group and lose its parent,
// and the end and a stop always look at the whole tree.
constexpr std::chrono::milliseconds kChildrenLookInterval{5000};

std::string ReasonText(int error) {
    return std::generic_category().message(error);
}

// posix_spawn reports a failed chdir with the same codes as a failed exec; say which one it was.
std::string SpawnFailureText(int error, const std::string& workingDir) {
    struct stat st {};
    if (::stat(workingDir.c_str(), &st) != 0)
        return "Working directory \"" + workingDir + "\": " + ReasonText(errno);
    if (!S_ISDIR(st.st_mode))
        return "Working directory \"" + workingDir + "\": " + ReasonText(ENOTDIR);
    return ReasonText(error);
}

class SpawnSetup final {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attr);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&m_attr);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    int Prepare(const std::string& workingDir, int outputFd) {
        // Before the closing below: dup2 leaves the copies open across the exec.
        if (outputFd >= 0) {
            for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
                if (int rc = ::posix_spawn_file_actions_adddup2(&m_actions, outputFd, target))
                    return rc;
            }
        }
        if (int rc = ::posix_spawn_file_actions_addchdir_np(&m_actions, workingDir.c_str()))
            return rc;
        if (int rc = ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0))
            return rc;
        if (int rc = ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3))
            return rc;

        // Group 0 makes the child the leader of a new group: Ctrl+C in our terminal does not reach it,
        // and Stop can end whatever the server starts in turn.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (int rc = ::posix_spawnattr_setflags(&m_attr, flags))
            return rc;
        if (int rc = ::posix_spawnattr_setpgroup(&m_attr, 0))
            return rc;
        if (int rc = ::posix_spawnattr_setsigdefault(&m_attr, &all))
            return rc;
        return ::posix_spawnattr_setsigmask(&m_attr, &none);
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attr; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attr{};
};

// One reap attempt: true when the process is gone for good (reaped now, or not ours to wait for).
bool TryReap(pid_t pid, ExitStatus* ended = nullptr) {
    for (;;) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        if (rc == pid) {
            if (ended != nullptr)
                *ended = DecodeWaitStatus(status);
            return true;
        }
        if (rc == 0)
            return false;
        if (errno != EINTR) {
            if (ended != nullptr)
                *ended = {}; // ECHILD: already reaped, e.g. with SIGCHLD ignored
            return true;
        }
    }
}

// The server's log: appended to, never truncated by the server; closed again in us once the child holds its copy.
class OutputFile final {
public:
    OutputFile(const std::string& path, std::string& error) {
        if (!path.empty())
            m_file.Open(path, OwnFile::Use::AppendForChild, error);
    }
    int Fd() const { return static_cast<int>(m_file.Native()); }

private:
    OwnFile m_file;
};

// True when our child has ended, without reaping it: while it is a zombie its id, and so its group's, cannot
// be given to another process, so the rest of the group can still be signalled safely.
bool HasEnded(pid_t pid) {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno != EINTR)
            return true; // ECHILD: not ours to wait for any more
    }
}

// A descriptor of the process that has `pid` now, or -1. It goes on naming that process, never a later one
// with the same id; it is opened close-on-exec.
int OpenProcessHandle(long pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

bool SignalThroughHandle(int handle, int signal) {
    return ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

// Signals the process `identity` names and nothing else: the descriptor is opened before the start time is
// checked, so a process that passes the check is the one it reaches, even if it ends meanwhile.
void SignalProcess(const ProcessIdentity& identity, int signal) {
    const int handle = OpenProcessHandle(identity.pid);
    if (handle < 0) {
        // Without process descriptors (an old system) the check comes as close to the kill as it can.
        if (errno != ESRCH && IsRunning(identity))
            ::kill(static_cast<pid_t>(identity.pid), signal);
        return;
    }
    if (IsRunning(identity))
        SignalThroughHandle(handle, signal);
    ::close(handle);
}

// Tells this run of the system from the next: a process id and start time can come again after a reboot.
std::string ReadBootIdentity() {
    char text[64] = {};
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const std::string id(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    return id.substr(0, id.find('\n'));
}

const std::string& BootIdentity() {
    static const std::string id = ReadBootIdentity();
    return id;
}

// A process we did not start: it has ended when the descriptor held since its takeover says so, whoever reaps
// it. Without one, when its id is gone or names another process.
bool AdoptedHasEnded(const ProcessRecord& record) {
    if (record.handle) {
        pollfd p{*record.handle, POLLIN, 0};
        int rc = 0;
        while ((rc = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
        }
        return rc != 0;
    }
    return !IsRunning({record.pid, record.startTime});
}

bool LeaderHasEnded(const ProcessRecord& record) {
    return record.adopted ? AdoptedHasEnded(record) : HasEnded(static_cast<pid_t>(record.pid));
}

// Our own process group is never a server's, whatever a record says: signalling it would end us.
bool IsForeignGroup(long group) {
    return group > 1 && group != static_cast<long>(::getpgrp());
}

// True while `identity` is in the server's group and keeps its id taken: running, or ended and waiting for us
// alone to reap it.
bool HoldsGroup(const ProcessIdentity& identity, const ProcessRecord& record) {
    const auto info = ReadProcessInfo(identity.pid);
    return info && info->identity.startTime == identity.startTime && info->group == record.group &&
           (record.session == 0 || info->session == record.session) && (!info->ended || info->parent == OwnProcessId());
}

// A group's id stays taken while any process is in the group, so a process we know by id and start time in it
// proves that the group is still the server's. Without one, the id may have become another's group since, and
// the group is signalled no more: only the processes we know, one by one.
bool GroupIsStillOurs(const ProcessRecord& record) {
    if (!IsForeignGroup(record.group))
        return false;
    if (HoldsGroup({record.pid, record.startTime}, record))
        return true;
    return std::any_of(record.tree.begin(), record.tree.end(),
                       [&record](const ProcessIdentity& p) { return HoldsGroup(p, record); });
}

void SignalLeader(const ProcessRecord& record, int signal) {
    if (record.adopted && record.handle)
        SignalThroughHandle(*record.handle, signal);
    else
        SignalProcess({record.pid, record.startTime}, signal);
}

// Takes in whatever the server has started since the last look: the live descendants of the server and of the
// processes seen before (their parents may have ended, leaving them to us), and our own children still in the
// server's group (or, claiming orphans, all of them).
void RefreshTree(ProcessRecord& record, Orphans orphans) {
    std::vector<long> roots;
    if (!LeaderHasEnded(record))
        roots.push_back(record.pid);
    for (const ProcessIdentity& p : record.tree) {
        if (IsRunning(p))
            roots.push_back(p.pid);
    }
    for (long child : ChildrenOf(OwnProcessId())) {
        const auto info = ReadProcessInfo(child);
        if (child != record.pid && info && !info->ended && (orphans == Orphans::Claim || info->group == record.group))
            roots.push_back(child);
    }

    std::vector<ProcessIdentity> tree;
    const auto known = [&tree](long pid) {
        return std::any_of(tree.begin(), tree.end(), [pid](const ProcessIdentity& p) { return p.pid == pid; });
    };
    std::vector<long> pending = roots;
    while (!pending.empty()) {
        const long pid = pending.back();
        pending.pop_back();
        for (long child : ChildrenOf(pid)) {
            if (child == record.pid || known(child))
                continue;
            if (const auto info = ReadProcessInfo(child); info && !info->ended) {
                tree.push_back(info->identity);
                pending.push_back(child);
            }
        }
    }
    for (long root : roots) {
        if (root == record.pid || known(root))
            continue;
        if (const auto info = ReadProcessInfo(root))
            tree.push_back(info->identity);
    }
    record.tree = std::move(tree);
}

// True when the server's main thread has started a process that the record does not hold yet (or where the
// system cannot tell). A child that has ended and waits for the server to reap it is nothing to look for.
bool HasUnseenChildren(const ProcessRecord& record) {
    const auto children = MainThreadChildrenOf(record.pid);
    if (!children)
        return true;
    return std::any_of(children->begin(), children->end(), [&record](long child) {
        if (std::any_of(record.tree.begin(), record.tree.end(),
                        [child](const ProcessIdentity& p) { return p.pid == child; }))
            return false;
        const auto info = ReadProcessInfo(child);
        return info && !info->ended;
    });
}

// Sends `signal` to everything the record holds: the group while it is provably the server's, the server and
// each descendant still running.
void SignalAll(const ProcessRecord& record, int signal) {
    if (GroupIsStillOurs(record))
        ::kill(static_cast<pid_t>(-record.group), signal);
    SignalLeader(record, signal);
    for (const ProcessIdentity& p : record.tree)
        SignalProcess(p, signal);
}

// What a stopped server leaves: ended processes of ours reaped, the rest still running.
bool AnythingLeft(ProcessRecord& record) {
    if (!record.adopted && !TryReap(static_cast<pid_t>(record.pid)))
        return true;
    if (record.adopted) {
        if (!AdoptedHasEnded(record))
            return true;
        // Its parent may have died before it, leaving it to us: then its end is ours to reap.
        const auto info = ReadProcessInfo(record.pid);
        if (info && info->ended && info->parent == OwnProcessId() && info->identity.startTime == record.startTime)
            TryReap(static_cast<pid_t>(record.pid));
    }
    std::vector<long> servers{record.pid};
    ReapEndedChildren(servers);
    if (GroupIsStillOurs(record))
        return true;
    return std::any_of(record.tree.begin(), record.tree.end(), [](const ProcessIdentity& p) { return IsRunning(p); });
}

void SleepBriefly(std::chrono::microseconds duration) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration - secs).count());
    ::nanosleep(&ts, nullptr); // an interrupted sleep only shortens one round of the caller's loop
}

} // namespace

bool FileCanBeOpened(const std::string& path) {
    // O_NONBLOCK: a FIFO under the executable's name must not hang us until a writer appears.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return usable;
}

bool SpawnProcess(const std::string& program, const std::string& arguments, const std::string& workingDir,
                  ProcessRecord& record, std::string& error, const std::string& outputPath) {
    const std::vector<std::string> words = SplitArguments(arguments);
    // The child changes into workingDir before it executes, so a relative name must be fixed first.
    std::string path = program;
    if (path.empty() || path.front() != kPathSeparator) {
        const std::string cwd = CurrentDirectory();
        if (cwd.empty() || cwd.front() != kPathSeparator) {
            error = "The current directory cannot be determined";
            return false;
        }
        path = JoinPath(cwd, program);
    }

    std::vector<char*> argv;
    argv.reserve(words.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const OutputFile output(outputPath, error);
    if (!outputPath.empty() && output.Fd() < 0)
        return false;

    SpawnSetup setup;
    int rc = setup.Prepare(workingDir, output.Fd());
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp): no PATH search and never a shell, even for a file exec refuses.
    if (rc == 0)
        rc = ::posix_spawn(&pid, path.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ);
    if (rc != 0) {
        error = SpawnFailureText(rc, workingDir);
        return false;
    }
    record = {};
    record.pid = pid;
    record.group = pid;
    // The child has run exec by now, and stays a zombie at worst until we reap it, so both can be read.
    if (const auto info = ReadProcessInfo(pid)) {
        record.startTime = info->identity.startTime;
        record.session = info->session;
    }
    record.boot = BootIdentity();
    record.executable = ReadProcessExecutable(pid);
    if (record.executable.empty()) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            record.executable = resolved;
            std::free(resolved);
        }
    }
    error.clear();
    return true;
}

Adoption AdoptProcess(ProcessRecord& record) {
    if (record.pid <= 1)
        return Adoption::Gone;
    // Opened before the checks, so that it holds the very process they pass.
    const int fd = OpenProcessHandle(record.pid);
    std::shared_ptr<const int> handle;
    if (fd >= 0)
        handle.reset(new int(fd), [](const int* p) {
            ::close(*p);
            delete p;
        });
    const auto info = ReadProcessInfo(record.pid);
    if (!info || info->ended || info->identity.startTime != record.startTime)
        return Adoption::Gone;
    // The same id and start time may come again after a reboot. Where the run of the system cannot be told,
    // the program the record names must run there.
    const std::string& boot = BootIdentity();
    const bool sameRun = !boot.empty() && !record.boot.empty() ? record.boot == boot
                                                               : ReadProcessExecutable(record.pid) == record.executable;
    if (!sameRun)
        return Adoption::Gone;
    // The group was made for the server at its launch and bears its id; a record naming any other group (or a
    // server that left it) would have us signal processes that are not the server's.
    if (record.group != record.pid || info->group != record.group || info->session != record.session ||
        !IsForeignGroup(record.group))
        return Adoption::Mismatch;
    record.handle = std::move(handle);
    record.adopted = true;
    record.stopPhase = StopPhase::None;
    RefreshTree(record, Orphans::Leave);
    return Adoption::Adopted;
}

PollResult PollProcess(ProcessRecord& record, ExitStatus* ended, Orphans orphans) {
    if (ended != nullptr)
        *ended = {};
    if (record.pid <= 1) {
        record = {};
        return PollResult::Ended;
    }
    if (record.stopPhase != StopPhase::None)
        return ContinueStop(record, orphans) == StopProgress::Stopped ? PollResult::Ended : PollResult::Running;

    if (!LeaderHasEnded(record)) {
        // The walk through /proc is for when it matters: a child not seen before (it may leave the group
        // later), the end and a stop. A poll reads the server's list of children now and then, no more.
        const auto now = std::chrono::steady_clock::now();
        if (now - record.childrenLookedAt >= kChildrenLookInterval) {
            record.childrenLookedAt = now;
            if (HasUnseenChildren(record))
                RefreshTree(record, orphans);
        }
        return PollResult::Running;
    }
    RefreshTree(record, orphans);
    // Its helpers go with it, before the process itself is reaped and its group id can be reused.
    SignalAll(record, SIGKILL);
    if (!record.adopted)
        TryReap(static_cast<pid_t>(record.pid), ended);
    record = {};
    return PollResult::Ended;
}

void BeginStop(ProcessRecord& record, std::chrono::milliseconds grace, Orphans orphans) {
    if (record.pid <= 1) {
        record = {};
        return;
    }
    RefreshTree(record, orphans);
    const auto now = std::chrono::steady_clock::now();
    if (grace <= std::chrono::milliseconds::zero()) {
        SignalAll(record, SIGKILL);
        record.stopPhase = StopPhase::Forced;
        record.stopDeadline = now + kReapTimeout;
        return;
    }
    SignalAll(record, SIGTERM);
    // A stopped process acts on the request only once it runs again.
    SignalAll(record, SIGCONT);
    record.stopPhase = StopPhase::Asked;
    record.stopDeadline = now + grace;
}

StopProgress ContinueStop(ProcessRecord& record, Orphans orphans) {
    if (record.pid <= 1) {
        record = {};
        return StopProgress::Stopped;
    }
    if (record.stopPhase == StopPhase::None)
        BeginStop(record, std::chrono::milliseconds::zero(), orphans);

    RefreshTree(record, orphans);
    if (!AnythingLeft(record)) {
        record = {};
        return StopProgress::Stopped;
    }
    const auto now = std::chrono::steady_clock::now();
    if (record.stopPhase == StopPhase::Asked) {
        if (now < record.stopDeadline)
            return StopProgress::Stopping;
        record.stopPhase = StopPhase::Forced;
        record.stopDeadline = now + kReapTimeout;
    }
    // Again at every step: a process may have been started since the last kill.
    SignalAll(record, SIGKILL);
    if (now < record.stopDeadline)
        return StopProgress::Stopping;
    const bool leaderGone = record.adopted ? AdoptedHasEnded(record) : TryReap(static_cast<pid_t>(record.pid));
    if (leaderGone) {
        // What is left was killed and goes on its own; nothing of it can be ended more surely by waiting.
        record = {};
        return StopProgress::Stopped;
    }
    record.stopPhase = StopPhase::None;
    return StopProgress::Refused;
}

bool TerminateProcessTree(ProcessRecord& record, Orphans orphans) {
    if (record.pid <= 1) {
        record = {};
        return true;
    }
    BeginStop(record, std::chrono::milliseconds::zero(), orphans);
    std::chrono::microseconds pause{100};
    for (;;) {
        switch (ContinueStop(record, orphans)) {
        case StopProgress::Stopped:
            return true;
        case StopProgress::Refused:
            return false;
        case StopProgress::Stopping:
            break;
        }
        SleepBriefly(pause);
        pause = std::min(pause * 2, std::chrono::microseconds{10000});
    }
}

} // namespace platform
