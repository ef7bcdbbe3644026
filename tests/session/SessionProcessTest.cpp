/*
 * Tests how CSessionSettings launches, checks, stops and records a real server process started in
 * a scratch directory. The server writes each word it received, then its working directory, into a
 * file named by an environment variable, and the tests compare that file with the words they
 * expect. The order of calls is StartApp, then CheckApp polled until it reports kCheckEnded once,
 * after which it reports kCheckNothingRecorded. Start failures must leave no process recorded.
 * StopApp and destroying the record must end the server and reap it, along with any child it
 * started. A process the run file can't name is reported in the status text until a later check
 * writes the entry.
 */
#include "maps/MapCatalog.h"
#include "session/RunFile.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

using Perms = std::filesystem::perms;

namespace {

// A record that starts the stand-in server in a scratch directory. The directory outlives the record,
// whose destruction ends whatever server a failing test left running.
class SessionProcessTest : public ::testing::Test {
protected:
    // Prepare runs in the constructor body, after the scratch directory member has been built.
    SessionProcessTest() { Prepare(s); }

    // This is also used for a second record in DestroyingTheRecordEndsItsServer, so both records
    // point at the same directory.
    void Prepare(CSessionSettings& r) const { PrepareStandInRecord(r, dir.Path(), "MyServer"); }

    ScratchDir dir;
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings s{2, era1, era2};
};

} // namespace

// A missing file and a directory both give kStartCannotOpen with an empty reason. A file without
// execute permission and a missing working directory give kStartFailed, with the system's reason.
TEST_F(SessionProcessTest, StartFailuresLaunchNothing) {
    const std::string plain = dir.Path("plain");
    // The file has owner read and write but no execute permission, so it can be opened but the
    // launch fails.
    WriteFile(plain, "x", Perms::owner_read | Perms::owner_write);
    const struct {
        std::string fileName;
        std::string workingDir;
        int result;
        std::string reason;
    } cases[] = {
        {dir.Path("missing.exe"), dir.Path(), CSessionSettings::kStartCannotOpen, ""},
        {dir.Path(), dir.Path(), CSessionSettings::kStartCannotOpen, ""},
        {plain, dir.Path(), CSessionSettings::kStartFailed, "Permission denied"},
        {TARNWICK_STANDIN_SERVER, dir.Path("gone"), CSessionSettings::kStartFailed,
         "Working directory \"" + dir.Path("gone") + "\": No such file or directory"},
    };
    for (const auto& c : cases) {
        s.m_strAppFileName = c.fileName;
        s.m_strAppWorkingDir = c.workingDir;
        EXPECT_EQ(s.StartApp(), c.result) << c.fileName;
        EXPECT_EQ(s.GetLastStartError(), c.reason);
        // None of the failures leaves a process behind, so CheckApp has nothing to check.
        EXPECT_FALSE(s.HasProcess());
        EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckNothingRecorded);
    }
}

TEST_F(SessionProcessTest, ServerGetsExactlyTheWordsInItsWorkingDirectory) {
    const std::string work = dir.Path("work dir");
    std::filesystem::create_directory(work);
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    s.m_strAppWorkingDir = work;
    // The password is split at its blank, so the server gets "se" and "cret" as two words.
    s.m_strPassword = "se cret";
    // A random order puts "/randomize" just before the map words.
    s.m_nRandomOrder = 1;
    // The double blank between the two maps yields no empty word.
    s.m_strMapArgs = "cal1l 200 200  nev1k 200 220 ";

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    EXPECT_TRUE(s.HasProcess());
    // In order: the program path, the basic switches, the session's switches, the map arguments,
    // and last the working directory the server ran in.
    const std::vector<std::string> expected = {TARNWICK_STANDIN_SERVER,
                                               "/win",
                                               "/norender",
                                               "/autonet",
                                               "dedicated",
                                               "/resolution",
                                               "320",
                                               "240",
                                               "/nosound",
                                               "/gamename",
                                               "MyServer",
                                               "/password",
                                               "se",
                                               "cret",
                                               "/playerlimit",
                                               "8",
                                               "/playercount",
                                               "2",
                                               "/bots",
                                               "16",
                                               "/difficulty",
                                               "2",
                                               "/throttle",
                                               "128",
                                               "/spawn",
                                               "0",
                                               "/randomize",
                                               "cal1l",
                                               "200",
                                               "200",
                                               "nev1k",
                                               "200",
                                               "220",
                                               work};
    EXPECT_EQ(probe::WaitForArgsFile(dir.Path("args")), expected);
}

TEST_F(SessionProcessTest, RelativeFileNameIsFoundInOurDirectoryNotTheWorkingDirectory) {
    const std::string home = dir.Path("home");
    const std::string work = dir.Path("work");
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(work);
    std::filesystem::copy_file(TARNWICK_STANDIN_SERVER, home + "/skirmora.exe");
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    // The current directory is home, so the relative name is resolved there, not in the working
    // directory given to the server.
    ScopedCurrentDir cwd(home);
    s.m_strAppFileName = "skirmora.exe";
    s.m_strAppWorkingDir = work;

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const auto lines = probe::WaitForArgsFile(dir.Path("args"));
    ASSERT_FALSE(lines.empty());
    // The first word stays the name as it was typed, not a resolved path.
    EXPECT_EQ(lines.front(), "skirmora.exe");
    EXPECT_EQ(lines.back(), work);
}

// A hand-edited file quotes the path with a blank and the name: the server starts in that directory under that name.
TEST_F(SessionProcessTest, QuotedValuesFromAHandEditedFileReachTheServerUnquoted) {
    const std::string work = dir.Path("Skirmora Server");
    std::filesystem::create_directory(work);
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    ScopedCurrentDir cwd(dir.Path());
    // The INI uses CRLF line ends, single quotes around the program path and double quotes around
    // the others. LoadSettings must strip all of them.
    WriteFile(dir.Path("tarnwick.ini"), "[SESSION2]\r\nAPP_FILENAME='" + std::string(TARNWICK_STANDIN_SERVER) +
                                            "'\r\nAPP_WORKING_DIR=\"" + work + "\"\r\nAPP_COMMAND_LINE_BASIC=\"" +
                                            kStandInSwitches + "\"\r\nSESSION_NAME=\"Friday\"\r\n");
    s.LoadSettings();
    EXPECT_EQ(s.m_strAppWorkingDir, work);
    EXPECT_EQ(s.m_strSessionName, "Friday");

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const auto lines = probe::WaitForArgsFile(dir.Path("args"));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines.front(), TARNWICK_STANDIN_SERVER);
    EXPECT_EQ(lines[1], "/win");
    // The eight words of kStandInSwitches follow the program path, so /gamename is at index 9 and
    // its value at index 10.
    EXPECT_EQ(lines[9], "/gamename");
    EXPECT_EQ(lines[10], "Friday");
    EXPECT_EQ(lines.back(), work);
}

TEST_F(SessionProcessTest, HostileTextsStayLiteralWords) {
    probe::ScopedEnv args("SKIRMORA_ARGS_FILE", dir.Path("args"));
    ScopedCurrentDir cwd(dir.Path());
    // Both texts are full of shell syntax; a start that went through a shell would run them.
    s.m_strSessionName = "x;touch${IFS}pwned";
    s.m_strPassword = "$(touch${IFS}pwned2)`touch${IFS}pwned3`|touch${IFS}pwned4";

    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const auto lines = probe::WaitForArgsFile(dir.Path("args"));
    const auto at = [&](const std::string& word) { return std::find(lines.begin(), lines.end(), word); };
    ASSERT_NE(at("/gamename"), lines.end());
    // Each text arrives unchanged as the single word after its switch.
    EXPECT_EQ(*(at("/gamename") + 1), s.m_strSessionName);
    EXPECT_EQ(*(at("/password") + 1), s.m_strPassword);
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning); // the server understood its line and runs
    // No file containing "pwned" appeared in the directory, so none of the embedded commands ran.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos) << entry.path();
}

TEST_F(SessionProcessTest, StartWithAProcessRecordedStartsNothing) {
    // The server exits with code 0 at once; WaitUntil then sees it ended but not yet reaped by
    // CheckApp.
    probe::ScopedEnv exitAfter("SKIRMORA_EXIT_AFTER_MS", "0:0");
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const long pid = s.GetProcess().pid;
    ASSERT_TRUE(probe::WaitUntil([&] { return probe::IsOurZombie(pid); })); // ended, not yet noticed

    // A fresh start with this name would return kStartCannotOpen, so kStartLaunched here shows the
    // recorded process was kept and nothing new was started.
    s.m_strAppFileName = dir.Path("missing.exe"); // any look at the file would give 0
    EXPECT_EQ(s.StartApp(), CSessionSettings::kStartLaunched);
    EXPECT_EQ(s.GetProcess().pid, pid);
    // The check that notices the end also reaps the process, so its /proc entry is gone
    // afterwards.
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckEnded);
    EXPECT_FALSE(probe::ReadProcStat(pid));
}

TEST_F(SessionProcessTest, CheckReportsRunningThenEndedOnceThenNothing) {
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const long pid = s.GetProcess().pid;
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning);
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning);

    // The signal comes from the test, not from StopApp, so the record learns of the end only
    // through CheckApp.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0); // the server ends on its own
    int result = CSessionSettings::kCheckRunning;
    // The result of the last call is kept so it can be checked after the wait.
    ASSERT_TRUE(probe::WaitUntil([&] { return (result = s.CheckApp()) != CSessionSettings::kCheckRunning; }));
    EXPECT_EQ(result, CSessionSettings::kCheckEnded);
    // The end is reported once; every later check finds nothing recorded.
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckNothingRecorded);
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckNothingRecorded);
    EXPECT_FALSE(s.HasProcess());
    EXPECT_FALSE(probe::ReadProcStat(pid)) << "left as a zombie";
}

TEST_F(SessionProcessTest, StopEndsTheServerAndWhatItStarted) {
    // With nothing running, StopApp still returns kStopDone, and does so again when repeated.
    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);
    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);

    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1"); // server and child ignore SIGTERM
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const long pid = s.GetProcess().pid;
    std::vector<long> children;
    // Polls until the server has started its child, so the child's pid is known before the stop.
    ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));
    const long child = children.front();

    // The stop must end both processes even though both ignore SIGTERM.
    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);
    EXPECT_FALSE(s.HasProcess());
    EXPECT_FALSE(probe::ReadProcStat(pid));
    EXPECT_TRUE(probe::WaitUntil([&] { return !probe::IsAlive(child); }));
    // A child that outlived the wait is killed here so it doesn't outlast the test.
    if (probe::IsAlive(child))
        ::kill(static_cast<pid_t>(child), SIGKILL);

    EXPECT_EQ(s.StopApp(), CSessionSettings::kStopDone);
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckNothingRecorded);
}

// A server the run file cannot name would be started a second time by a supervisor started after this one: the
// status line says so until the file can be written, which the next check does.
TEST_F(SessionProcessTest, ServerTheRunFileCannotNameIsSaidSoUntilItIsRecorded) {
    ScopedCurrentDir cwd(dir.Path());
    // A directory in place of the run file makes the entry impossible to write.
    std::filesystem::create_directory(dir.Path("tarnwick.run"));
    ASSERT_EQ(s.StartApp(), CSessionSettings::kStartLaunched) << s.GetLastStartError();
    const std::string text = StatusText(s.GetStatus(), std::chrono::steady_clock::now());
    // The status text says the process isn't recorded in the run file and why.
    EXPECT_NE(text.find("); not recorded in " + s.GetRunPath() + " (it cannot be written)"), std::string::npos) << text;

    std::filesystem::remove(dir.Path("tarnwick.run"));
    // With the directory gone, the next check writes the entry and clears recordFailure.
    EXPECT_EQ(s.CheckApp(), CSessionSettings::kCheckRunning);
    EXPECT_EQ(s.GetStatus().recordFailure, "");
    const auto entry = ReadRunEntry(s.GetRunPath(), "SESSION2");
    ASSERT_TRUE(entry.has_value());
    // The written entry names the running process and the program it was started from.
    EXPECT_EQ(entry->pid, s.GetProcess().pid);
    EXPECT_EQ(entry->program, s.m_strAppFileName);
}

TEST_F(SessionProcessTest, DestroyingTheRecordEndsItsServer) {
    long pid = 0;
    {
        // This record lives only in this block, so its destructor runs before the check below.
        CSessionSettings other(2, era1, era2);
        Prepare(other);
        ASSERT_EQ(other.StartApp(), CSessionSettings::kStartLaunched) << other.GetLastStartError();
        pid = other.GetProcess().pid;
        ASSERT_TRUE(probe::IsAlive(pid));
    }
    // After the destructor the process is neither running nor left unreaped.
    EXPECT_FALSE(probe::ReadProcStat(pid));
}
