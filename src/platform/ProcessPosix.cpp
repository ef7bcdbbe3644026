#include "platform/Process.h"

#include "platform/CurrentDirectory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// How long Stop waits for a killed server to be reaped before it reports the kill as refused. A killed
// process normally goes within a millisecond; tearing down a very large one can take longer.
constexpr std::chrono::milliseconds kReapTimeout{1000};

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

// The server's log: appended to, never truncated; closed again in us once the child holds its copy.
class OutputFile final {
public:
    explicit OutputFile(const std::string& path)
        : m_fd(path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644)) {}
    ~OutputFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

void SleepBriefly(std::chrono::microseconds duration) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration - secs).count());
    ::nanosleep(&ts, nullptr); // an interrupted sleep only shortens one round of the caller's loop
}

} // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> words;
    std::string::size_type pos = 0;
    for (;;) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return words;
        const std::string::size_type end = text.find(' ', pos);
        words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
}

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

bool SpawnProcess(const std::string& program, const std::vector<std::string>& words, const std::string& workingDir,
                  ProcessRecord& record, std::string& error, const std::string& outputPath) {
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

    const OutputFile output(outputPath);
    if (!outputPath.empty() && output.Fd() < 0) {
        error = "Server log \"" + outputPath + "\": " + ReasonText(errno);
        return false;
    }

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
    record.pid = pid;
    record.group = pid;
    error.clear();
    return true;
}

PollResult PollProcess(ProcessRecord& record, ExitStatus* ended) {
    if (record.pid <= 0 || TryReap(static_cast<pid_t>(record.pid), ended)) {
        record = {};
        return PollResult::Ended;
    }
    return PollResult::Running;
}

bool TerminateProcessTree(ProcessRecord& record) {
    // Guards the kill below: pid 0 or -1 would address our own group or every process we may signal.
    if (record.pid <= 1) {
        record = {};
        return true;
    }
    const auto pid = static_cast<pid_t>(record.pid);
    const auto group = static_cast<pid_t>(record.group > 1 ? record.group : record.pid);

    // The group may already be empty but for the unreaped leader; only the leader's answer counts.
    ::kill(-group, SIGKILL);
    if (::kill(pid, SIGKILL) != 0 && errno != ESRCH)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + kReapTimeout;
    std::chrono::microseconds pause{100};
    while (!TryReap(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        SleepBriefly(pause);
        pause = std::min(pause * 2, std::chrono::microseconds{10000});
    }
    record = {};
    return true;
}

} // namespace platform
