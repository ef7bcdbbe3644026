#include "platform/Process.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using platform::ProcessRecord;
using Perms = std::filesystem::perms;

namespace {

// Ends a test's server whatever the test's outcome.
struct Reaper {
    // Held by reference, so the destructor sees the record as the test last left it. A record that
    // a poll or a terminate has already cleared is one that TerminateProcessTree accepts with
    // nothing to do, as the last test shows.
    ProcessRecord& record;
    ~Reaper() { platform::TerminateProcessTree(record); }
};

// Gives the value of a "Name:" line with the blanks after the colon skipped. For example,
// "SigBlk:\t0000000000000000" gives "0000000000000000". A field that is not present gives an empty
// string.
std::string StatusField(long pid, const std::string& name) {
    for (const std::string& line : probe::ReadLines("/proc/" + std::to_string(pid) + "/status")) {
        // The colon is part of the match, so a name that is only the start of a longer field name
        // does not match.
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return {};
}

std::set<int> OpenDescriptors(long pid) {
    std::set<int> fds;
    // Each entry in /proc/<pid>/fd is named by a descriptor number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        fds.insert(std::stoi(entry.path().filename().string()));
    return fds;
}

} // namespace

// Splitting is at runs of spaces only: a tab stays inside a word, quotes do not group, and shell
// signs pass through as they are. No shell could act on them.
TEST(SplitArguments, SplitsAtRunsOfBlanksOnly) {
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {" /win  /gamename MyServer   ", {"/win", "/gamename", "MyServer"}},
        {"a\tb \"c d\"", {"a\tb", "\"c", "d\""}},
        {"x;touch${IFS}pwned $(id) `id`", {"x;touch${IFS}pwned", "$(id)", "`id`"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SplitArguments(c.text), c.words) << '"' << c.text << '"';
}

TEST(FileCanBeOpened, OnlyRegularFilesCount) {
    ScratchDir dir;
    // The file is readable but not executable, and it still counts, so the check is about opening
    // the file, not running it.
    WriteFile(dir.Path("server"), "x", Perms::owner_read);
    // A FIFO opens but is not a regular file; opening one for reading would block until a writer
    // came.
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    ScopedCurrentDir cwd(dir.Path());

    EXPECT_TRUE(platform::FileCanBeOpened(dir.Path("server")));
    EXPECT_TRUE(platform::FileCanBeOpened("server"));
    EXPECT_FALSE(platform::FileCanBeOpened("missing"));
    EXPECT_FALSE(platform::FileCanBeOpened(""));
    EXPECT_FALSE(platform::FileCanBeOpened(dir.Path()));
    EXPECT_FALSE(platform::FileCanBeOpened("fifo")); // and returns at once, with no writer on the other end
}

TEST(SpawnProcess, ChildGetsItsWordsDirectoryGroupAndNothingElse) {
    ScratchDir dir;
    const std::string work = dir.Path("work");
    std::filesystem::create_directory(work);
    const std::string argsFile = dir.Path("args");
    probe::ScopedEnv env("SKIRMORA_ARGS_FILE", argsFile);

    // What the child must not inherit: an open descriptor, a blocked and an ignored signal.
    const int strayFd = ::open(dir.Path().c_str(), O_RDONLY); // no O_CLOEXEC on purpose
    ASSERT_GE(strayFd, 0);
    sigset_t usr1;
    sigset_t oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    // A forked child inherits a blocked signal mask and ignored signals across exec. The SigBlk
    // and SigIgn checks below show that SpawnProcess resets both.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &oldMask), 0);
    const auto oldUsr2 = std::signal(SIGUSR2, SIG_IGN);

    ProcessRecord record;
    std::string error;
    const bool started =
        platform::SpawnProcess(TARNWICK_STANDIN_SERVER, " /gamename  x;y /bots 3 ", work, record, error);
    Reaper reaper{record};
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    std::signal(SIGUSR2, oldUsr2);
    ::close(strayFd);
    // Asserted only after the mask, SIGUSR2 and the descriptor are restored, so a failed start
    // leaves the test process as it was for the tests that follow.
    ASSERT_TRUE(started) << error;

    // The program, then the argument string split at its runs of blanks, then the working
    // directory. The shell signs in "x;y" reach the child as a single word.
    const std::vector<std::string> expected = {TARNWICK_STANDIN_SERVER, "/gamename", "x;y", "/bots", "3", work};
    EXPECT_EQ(probe::WaitForArgsFile(argsFile), expected);

    const auto stat = probe::ReadProcStat(record.pid);
    ASSERT_TRUE(stat);
    // pgrp equal to the child's own pid means that it leads a new process group.
    EXPECT_EQ(stat->pgrp, record.pid);
    EXPECT_EQ(record.group, record.pid);
    // Sixteen hex zeros mean that the child blocks no signal, so the SIGUSR1 blocked here did not
    // carry over.
    EXPECT_EQ(StatusField(record.pid, "SigBlk"), "0000000000000000");
    // glibc keeps its two reserved signals (32, 33) ignored across a spawn; no program can use those.
    const unsigned long long reserved = (1ULL << 31) | (1ULL << 32);
    // Bit n-1 of SigIgn stands for signal n, so after the reserved bits are masked out, zero means
    // that SIGUSR2 is no longer ignored.
    EXPECT_EQ(std::stoull(StatusField(record.pid, "SigIgn"), nullptr, 16) & ~reserved, 0u);
    EXPECT_EQ(OpenDescriptors(record.pid).count(strayFd), 0u);
    // Only 0, 1 and 2 stay open in the child.
    for (int fd : OpenDescriptors(record.pid))
        EXPECT_LE(fd, 2);
    // Standard input is nobody's terminal or pipe: a server that reads it gets an end of file.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(record.pid) + "/fd/0"), "/dev/null");
    // What tells this process apart from a later one with the same id.
    const auto info = platform::ReadProcessInfo(record.pid);
    ASSERT_TRUE(info);
    // The start time and the canonical program path that the record keeps must match what /proc
    // reports for the live child.
    EXPECT_EQ(record.startTime, info->identity.startTime);
    EXPECT_NE(record.startTime, 0u);
    EXPECT_EQ(record.executable, std::filesystem::canonical(TARNWICK_STANDIN_SERVER).string());
}

TEST(SpawnProcess, FailsAtOnceWithTheReason) {
    ScratchDir dir;
    const std::string script = dir.Path("script");
    // Executable bits but no executable format: running it through a shell would create the file.
    WriteFile(script, "touch pwned\n", Perms::owner_all);
    const std::string plain = dir.Path("plain");
    WriteFile(plain, "x", Perms::owner_read | Perms::owner_write);
    const std::string missingDir = dir.Path("no-such-dir");

    // The expected reason is the system's error text; a working-directory failure is prefixed with
    // the quoted directory.
    const struct {
        std::string program;
        std::string workingDir;
        std::string reason;
    } cases[] = {
        {plain, dir.Path(), "Permission denied"},
        {script, dir.Path(), "Exec format error"},
        {TARNWICK_STANDIN_SERVER, missingDir, "Working directory \"" + missingDir + "\": No such file or directory"},
        {TARNWICK_STANDIN_SERVER, plain, "Working directory \"" + plain + "\": Not a directory"},
    };
    // The scratch directory is also the current directory, so the script, if it were ever run,
    // would create its file where the last check looks.
    ScopedCurrentDir cwd(dir.Path());
    for (const auto& c : cases) {
        ProcessRecord record;
        std::string error;
        EXPECT_FALSE(platform::SpawnProcess(c.program, "", c.workingDir, record, error)) << c.program;
        // Built after the failed call as well, so that if a process did start anyway it does not
        // outlive the case.
        Reaper reaper{record};
        EXPECT_EQ(record.pid, 0) << c.program;
        EXPECT_EQ(error, c.reason);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("pwned")));
}

TEST(ProcessControl, PollReapsAnEndedProcessOnce) {
    ScratchDir dir;
    ProcessRecord record;
    std::string error;
    ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, "", dir.Path(), record, error)) << error;
    Reaper reaper{record};
    const long pid = record.pid;

    // One poll while the server runs, so that the Ended seen next follows a Running.
    EXPECT_EQ(platform::PollProcess(record), platform::PollResult::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    // Ended comes once the poll has reaped the child and cleared the record; ReadProcStat then
    // finding nothing shows that no zombie is left.
    ASSERT_TRUE(probe::WaitUntil([&] { return platform::PollProcess(record) == platform::PollResult::Ended; }));
    EXPECT_EQ(record.pid, 0);
    EXPECT_FALSE(probe::ReadProcStat(pid));
}

TEST(ProcessControl, TerminateEndsTheWholeGroupAndReapsTheLeader) {
    ScratchDir dir;
    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1"); // both ignore SIGTERM, so only a kill ends them
    ProcessRecord record;
    std::string error;
    ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, "", dir.Path(), record, error)) << error;
    Reaper reaper{record};
    const long pid = record.pid;
    std::vector<long> children;
    // The child is found while the server still lives, since once the server is gone
    // ChildrenOf(pid) can no longer list it.
    ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));

    // Both processes ignore SIGTERM, so a true result with the leader reaped means the group was
    // killed.
    EXPECT_TRUE(platform::TerminateProcessTree(record));
    EXPECT_EQ(record.pid, 0);
    EXPECT_FALSE(probe::ReadProcStat(pid));
    // The orphan is reaped by whoever adopts it; dead is enough here.
    EXPECT_TRUE(probe::WaitUntil([&] { return !probe::IsAlive(children.front()); }));
    // A child still alive after the wait is killed, so it does not outlive the test.
    if (probe::IsAlive(children.front()))
        ::kill(static_cast<pid_t>(children.front()), SIGKILL);

    EXPECT_TRUE(platform::TerminateProcessTree(record)); // nothing recorded any more
}
