// Process control on Windows: the command line as it stands, the job that holds a server and what it starts.

#include "platform/Process.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/WindowsProcessProbe.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::ProcessRecord;

namespace {

// Ends a test's server whatever the test's outcome.
struct Reaper {
    // Held by reference, so a record that the test has already ended is seen as cleared and leaves
    // TerminateProcessTree nothing to do.
    ProcessRecord& record;
    ~Reaper() { platform::TerminateProcessTree(record); }
};

TEST(FileCanBeOpened, OnlyRegularFilesCount) {
    ScratchDir dir;
    WriteFile(dir.Path("server.exe"), "x");
    ScopedCurrentDir cwd(dir.Path().string());

    EXPECT_TRUE(platform::FileCanBeOpened(dir.Path("server.exe")));
    EXPECT_TRUE(platform::FileCanBeOpened("server.exe"));
    // Windows file names compare without regard to case, so this finds server.exe.
    EXPECT_TRUE(platform::FileCanBeOpened("SERVER.EXE"));
    EXPECT_FALSE(platform::FileCanBeOpened("missing.exe"));
    EXPECT_FALSE(platform::FileCanBeOpened(""));
    EXPECT_FALSE(platform::FileCanBeOpened(dir.Path().string()));
    // The file has no program in it and still counts; only its kind and whether it opens matter.
    EXPECT_FALSE(platform::FileCanBeOpened("NUL")); // a device opens, and is no program
}

TEST(SpawnProcess, ChildGetsTheCommandLineAsItStandsAndItsDirectory) {
    ScratchDir dir;
    // A space and non-ASCII letters. The u8string is copied byte by byte, so the path handed to
    // SpawnProcess is UTF-8, and the child must still land in this directory.
    const std::u8string workName = (dir.Path() / u8"wörk dïr").u8string();
    const std::string work(workName.begin(), workName.end());
    std::filesystem::create_directory(workName);
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    probe::ScopedEnv line("SKIRMORA_COMMAND_LINE_FILE", dir.Path("line"));

    ProcessRecord record;
    std::string error;
    // Extra blanks, a quoted pair and a lone inner quote: the child must receive this string
    // unchanged as its command line.
    const std::string arguments = " /gamename  \"x y\" /password a\"b /bots 3 ";
    ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, arguments, work, record, error)) << error;
    Reaper reaper{record};
    EXPECT_NE(record.pid, 0);
    EXPECT_NE(record.process, nullptr);
    // A successful spawn leaves an open process handle and a job handle in the record, besides the
    // id.
    EXPECT_NE(record.job, nullptr);

    const std::vector<std::string> lines = probe::WaitForArgsFile(dir.Path("args"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), work);
    // No quoting added, no program name put in front.
    EXPECT_EQ(probe::WaitForArgsFile(dir.Path("line")), std::vector<std::string>{arguments});
}

TEST(SpawnProcess, FailsAtOnceWithTheReason) {
    ScratchDir dir;
    const std::string plain = dir.Path("plain.exe");
    WriteFile(plain, "touch pwned\n"); // no executable format
    const std::string missingDir = dir.Path("no-such-dir");

    ScopedCurrentDir cwd(dir.Path().string());
    const struct {
        std::string program;
        std::string workingDir;
        // Only the start of each message is fixed. For a bad program any reason passes, as long as
        // one is given, as the size check below requires.
        std::string reasonStart;
    } cases[] = {
        {plain, dir.Path().string(), ""},
        {dir.Path("missing.exe"), dir.Path().string(), ""},
        {TARNWICK_STANDIN_SERVER, missingDir, "Working directory \"" + missingDir + "\": "},
        {TARNWICK_STANDIN_SERVER, plain, "Working directory \"" + plain + "\": "},
    };
    for (const auto& c : cases) {
        ProcessRecord record;
        std::string error;
        EXPECT_FALSE(platform::SpawnProcess(c.program, " ", c.workingDir, record, error)) << c.program;
        Reaper reaper{record};
        EXPECT_EQ(record.pid, 0) << c.program;
        EXPECT_EQ(error.rfind(c.reasonStart, 0), 0u) << error;
        EXPECT_GT(error.size(), c.reasonStart.size()) << "no reason given for " << c.program;
    }
    // Had anything run the file's text as commands, a file of that name would now exist here.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("pwned")));
}

// An exit code that equals STILL_ACTIVE (259) is an end like any other.
TEST(ProcessControl, PollSeesAnEndWhateverTheExitCode) {
    ScratchDir dir;
    // The second knob is the STILL_ACTIVE case named above; a poll that judged only by the exit
    // code would never report it as ended.
    for (const char* knob : {"0:0", "0:259"}) {
        probe::ScopedEnv exitAfter("SKIRMORA_EXIT_AFTER_MS", knob);
        ProcessRecord record;
        std::string error;
        ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, " ", dir.Path().string(), record, error)) << error;
        Reaper reaper{record};
        const long pid = record.pid;
        ASSERT_TRUE(probe::WaitUntil([&] { return platform::PollProcess(record) == platform::PollResult::Ended; }))
            << knob;
        EXPECT_EQ(record.pid, 0);
        // A poll that sees the end closes and clears the process handle as well as the pid.
        EXPECT_EQ(record.process, nullptr);
        EXPECT_FALSE(probe::IsAlive(pid));
    }
}

TEST(ProcessControl, TerminateEndsTheServerAndWhatItStarted) {
    ScratchDir dir;
    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1");
    ProcessRecord record;
    std::string error;
    ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, " ", dir.Path().string(), record, error)) << error;
    Reaper reaper{record};
    const long pid = record.pid;
    std::vector<long> children;
    // Wait until the server has started its child, found while the server still runs.
    ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));

    EXPECT_TRUE(platform::TerminateProcessTree(record));
    EXPECT_EQ(record.pid, 0);
    EXPECT_FALSE(probe::IsAlive(pid));
    EXPECT_FALSE(probe::IsAlive(children.front())); // the job took it along, at once
    EXPECT_TRUE(platform::TerminateProcessTree(record)); // nothing recorded any more
}

// A server that ends by itself (here: it crashes) leaves nothing running behind it.
TEST(ProcessControl, EndedServerTakesWhatItStartedAlong) {
    ScratchDir dir;
    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1");
    ProcessRecord record;
    std::string error;
    ASSERT_TRUE(platform::SpawnProcess(TARNWICK_STANDIN_SERVER, " ", dir.Path().string(), record, error)) << error;
    Reaper reaper{record};
    const long pid = record.pid;
    std::vector<long> children;
    ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));
    // The handle is ended directly with code 3, as a crash would end it, without the platform
    // layer being asked to stop anything.
    ASSERT_TRUE(::TerminateProcess(record.process, 3));
    ASSERT_TRUE(probe::WaitUntil([&] { return platform::PollProcess(record) == platform::PollResult::Ended; }));
    // Nothing here ends the child: only the server's end takes it along. The poll has cleared the
    // record, so the Reaper finds nothing to do.
    EXPECT_TRUE(probe::WaitUntil([&] { return !probe::IsAlive(children.front()); }));
}

} // namespace
