// Start, Check and Stop of a record on Windows, with the Windows stand-in server.

#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/ProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"
#include "support/WindowsProcessProbe.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Copies the bytes of the path's UTF-8 form into a std::string unchanged, so a working directory
// with accented letters reaches the record as UTF-8 text rather than through path::string(), which
// on Windows converts to the narrow code page.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A record that starts the stand-in server in a scratch directory. The directory outlives the record,
// whose destruction ends whatever server a failing test left running.
class SessionProcessTest : public ::testing::Test {
protected:
    SessionProcessTest() { PrepareStandInRecord(s, dir.Path().string(), "MyServer"); }

    // Declared first so that it is destroyed last, after `s` has ended any server still running
    // inside it.
    ScratchDir dir;
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{2, era1, era2};
};

} // namespace

// Each case sets a program and working directory that cannot run and checks that no process is
// recorded, so CheckApp answers 2.
TEST_F(SessionProcessTest, StartFailuresLaunchNothing) {
    const std::string plain = dir.Path("plain.exe");
    WriteFile(plain, "x");
    const struct {
        std::string fileName;
        std::string workingDir;
        int result;
    } cases[] = {
        {dir.Path("missing.exe"), dir.Path().string(), 0},
        {dir.Path().string(), dir.Path().string(), 0},
        {"NUL", dir.Path().string(), 0},
        {plain, dir.Path().string(), -1},
        {TARNWICK_STANDIN_SERVER, dir.Path("gone"), -1},
    };
    for (const auto& c : cases) {
        s.m_strAppFileName = c.fileName;
        s.m_strAppWorkingDir = c.workingDir;
        EXPECT_EQ(s.StartApp(), c.result) << c.fileName;
        EXPECT_EQ(s.GetLastStartError().empty(), c.result == 0) << c.fileName << ": " << s.GetLastStartError();
        EXPECT_FALSE(s.HasProcess());
        EXPECT_EQ(s.CheckApp(), 2);
    }
}

// The argument text is the server's whole command line, runs of blanks and all, and the server starts in its
// working directory, whatever letters its name holds.
TEST_F(SessionProcessTest, ServerGetsTheArgumentTextInItsWorkingDirectory) {
    const std::string work = Utf8(dir.Path() / u8"Sérveur ödön");
    std::filesystem::create_directory(probe::Utf8Path(work));
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    probe::ScopedEnv line("SKIRMORA_COMMAND_LINE_FILE", dir.Path("line"));
    s.m_strAppWorkingDir = work;
    s.m_strSessionName = "Ödön";
    // The double blank and the trailing blank must survive into the server's command line
    // untouched.
    s.m_strMapArgs = "cal1l 200 200  nev1k 200 220 ";

    ASSERT_EQ(s.StartApp(), 1) << s.GetLastStartError();
    const std::vector<std::string> lines = probe::WaitForArgsFile(dir.Path("args"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), work);
    EXPECT_EQ(probe::WaitForArgsFile(dir.Path("line")), std::vector<std::string>{s.BuildCommandLine(false)});
    EXPECT_EQ(s.CheckApp(), 1); // the server understood its line and runs
}

TEST_F(SessionProcessTest, RelativeFileNameIsFoundInOurDirectoryNotTheWorkingDirectory) {
    const std::string home = dir.Path("home");
    const std::string work = dir.Path("work");
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(work);
    std::filesystem::copy_file(TARNWICK_STANDIN_SERVER, home + "\\skirmora.exe");
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    // The current directory becomes `home`, so a relative "skirmora.exe" can only resolve to the
    // copy made there.
    ScopedCurrentDir cwd(home);
    s.m_strAppFileName = "skirmora.exe";
    s.m_strAppWorkingDir = work;

    ASSERT_EQ(s.StartApp(), 1) << s.GetLastStartError();
    const auto lines = probe::WaitForArgsFile(dir.Path("args"));
    ASSERT_FALSE(lines.empty());
    // The first argument line is the program path the server was started as.
    EXPECT_EQ(lines.front(), home + "\\skirmora.exe");
    EXPECT_EQ(lines.back(), work);
}

TEST_F(SessionProcessTest, CheckReportsRunningThenEndedOnceThenNothing) {
    probe::ScopedEnv exitAfter("SKIRMORA_EXIT_AFTER_MS", "300:259"); // STILL_ACTIVE as exit code fools nobody
    ASSERT_EQ(s.StartApp(), 1) << s.GetLastStartError();
    const long pid = s.GetProcess().pid;
    int result = 1;
    // Polls CheckApp until it stops answering 1; the first other answer must be 0 for "ended", and
    // the next call 2, so the end is reported exactly once.
    ASSERT_TRUE(probe::WaitUntil([&] { return (result = s.CheckApp()) != 1; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.CheckApp(), 2);
    EXPECT_FALSE(s.HasProcess());
    EXPECT_FALSE(probe::IsAlive(pid));
}

TEST_F(SessionProcessTest, StopEndsTheServerAndWhatItStarted) {
    EXPECT_EQ(s.StopApp(), 1);

    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1");
    ASSERT_EQ(s.StartApp(), 1) << s.GetLastStartError();
    const long pid = s.GetProcess().pid;
    std::vector<long> children;
    // The child appears some time after the start, so its id is polled until it shows up.
    ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));

    EXPECT_EQ(s.StopApp(), 1);
    EXPECT_FALSE(s.HasProcess());
    EXPECT_FALSE(probe::IsAlive(pid));
    EXPECT_FALSE(probe::IsAlive(children.front()));
    // A second Stop with nothing left to stop still answers 1, as the first call on an empty
    // record did.
    EXPECT_EQ(s.StopApp(), 1);
    EXPECT_EQ(s.CheckApp(), 2);
}

TEST_F(SessionProcessTest, DestroyingTheRecordEndsItsServer) {
    long pid = 0;
    {
        // Lives only in the inner block, so its destructor runs before the check below.
        CSessionSettings other(2, era1, era2);
        PrepareStandInRecord(other, dir.Path().string(), "Other");
        ASSERT_EQ(other.StartApp(), 1) << other.GetLastStartError();
        pid = other.GetProcess().pid;
        ASSERT_TRUE(probe::IsAlive(pid));
    }
    EXPECT_FALSE(probe::IsAlive(pid));
}
