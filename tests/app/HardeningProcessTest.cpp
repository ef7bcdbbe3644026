// Misbehaving servers against the real programs, the window and tarnwickd alike: each runs in a scratch
// directory as a separate process, supervising the stand-in server, and is ended as a host ends it. Stop needs
// a hand on the window, so that one is pressed in a window of this test's own, on a real server.

#include "app/TarnwickDlg.h"
#include "res/Resource.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"
#include "support/TarnwickProcess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Program {
    const char* name;
    QString path;
};
const Program kWindow{"tarnwick", QStringLiteral(TARNWICK_BINARY)};
const Program kDaemon{"tarnwickd", QStringLiteral(TARNWICKD_BINARY)};

// Gone for good: not running, and not a zombie that nobody reaps either.
bool Gone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::vector<long> ReadPids(const std::string& path) {
    std::vector<long> pids;
    for (const std::string& line : probe::ReadLines(path))
        pids.push_back(std::stol(line));
    return pids;
}

// Session 1 starts the stand-in server by itself at the first tick, once a second after that if it ends.
void WriteIni(const ScratchDir& dir, const std::string& system = {}) {
    WriteFile(dir.Path("tarnwick.ini"), "[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=1\r\nAPP_FILENAME=" +
                                            std::string(TARNWICK_STANDIN_SERVER) +
                                            "\r\n[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n" + system);
}

TarnwickProcess::Env With(TarnwickProcess::Env env) {
    env.push_back({QStringLiteral("JOURNAL_STREAM"), QString()}); // tarnwickd's log as plain lines, whoever runs it
    return env;
}

// The one server the program has started, once it runs.
long WaitForServer(TarnwickProcess& program) {
    std::vector<long> servers;
    if (!probe::WaitUntil([&] { return (servers = probe::ChildrenOf(program.Pid())).size() == 1; }))
        return 0;
    return servers.front();
}

// A server that exits soon after its start leaves a helper behind each time. Each is ended before the server is
// started again, so they never pile up, whether the helper stayed in the server's group, left it, or lost its
// parent too; and none is left once the program has ended.
TEST(Hardening, AnEndedServersHelpersNeverPileUp) {
    const struct {
        Program program;
        const char* helper;
    } cases[] = {
        {kWindow, "group"}, {kWindow, "setsid"}, {kWindow, "daemon"}, {kDaemon, "group"}, {kDaemon, "daemon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program.name) + ", helper " + c.helper);
        ScratchDir dir;
        WriteIni(dir);
        const std::string pidsFile = dir.Path("helpers.txt");
        TarnwickProcess program(dir.Path(),
                                With({{"SKIRMORA_EXIT_AFTER_MS", "200:0"},
                                      {"SKIRMORA_FORK_CHILD", c.helper},
                                      {"SKIRMORA_PIDS_FILE", QString::fromStdString(pidsFile)}}),
                                c.program.path);
        ASSERT_TRUE(program.Started());

        // The third run's helper: those of the first two runs were ended before their restarts.
        ASSERT_TRUE(probe::WaitUntil([&] { return ReadPids(pidsFile).size() >= 3; }, 30s)) << program.Output();
        const std::vector<long> earlier = ReadPids(pidsFile);
        for (std::size_t i = 0; i + 1 < earlier.size(); ++i)
            EXPECT_TRUE(probe::WaitUntil([&] { return Gone(earlier[i]); })) << "helper " << earlier[i];

        ASSERT_TRUE(program.Signal(SIGTERM));
        ASSERT_TRUE(program.WaitForExit(30000)) << c.program.name << " did not end";
        EXPECT_TRUE(program.EndedCleanly()) << program.Output();
        for (long helper : ReadPids(pidsFile))
            EXPECT_TRUE(probe::WaitUntil([&] { return Gone(helper); })) << "helper " << helper;
    }
}

// A server that reads its standard input gets an end of file at once, never the program's own input: here a
// pipe that stays open as long as the program runs, which would hold the server's read for good.
TEST(Hardening, AServerReadingStandardInputGetsAnEndOfFile) {
    for (const Program& p : {kWindow, kDaemon}) {
        SCOPED_TRACE(p.name);
        ScratchDir dir;
        WriteIni(dir);
        const std::string stdinFile = dir.Path("stdin.txt");
        TarnwickProcess program(dir.Path(), With({{"SKIRMORA_STDIN_FILE", QString::fromStdString(stdinFile)}}),
                                p.path);
        ASSERT_TRUE(program.Started());
        const long server = WaitForServer(program);
        ASSERT_NE(server, 0) << program.Output();

        ASSERT_TRUE(probe::WaitUntil([&] { return std::filesystem::exists(stdinFile); }, 30s))
            << "the server's read of its standard input never ended";
        EXPECT_EQ(ReadFile(stdinFile), "");
        const auto stat = probe::ReadProcStat(server);
        ASSERT_TRUE(stat.has_value());
        EXPECT_EQ(stat->state == 'T', false) << "the server was stopped";
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(server) + "/fd/0"), "/dev/null");

        ASSERT_TRUE(program.Signal(SIGTERM));
        ASSERT_TRUE(program.WaitForExit(30000));
        EXPECT_TRUE(program.EndedCleanly()) << program.Output();
    }
}

// Quitting asks the servers to end and kills only those that will not: a server that ends on SIGTERM leaves its
// note of having been asked; one that ignores it (its helper too) is still gone in APP_STOP_TIME plus the
// second a kill is given, and the program ends once they are.
TEST(Hardening, QuitAsksFirstThenKillsWithinTheStopTime) {
    const struct {
        Program program;
        bool ignoresTerm;
    } cases[] = {{kWindow, false}, {kWindow, true}, {kDaemon, false}, {kDaemon, true}};
    constexpr auto kStopTime = 2s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program.name) + (c.ignoresTerm ? ", server ignores SIGTERM" : ""));
        ScratchDir dir;
        WriteIni(dir, "APP_STOP_TIME=" + std::to_string(kStopTime.count()) + "\r\n");
        const std::string note = dir.Path("exit-note.txt");
        const std::string pidsFile = dir.Path("helpers.txt");
        // An empty knob is no knob. The helper, started once the server handles SIGTERM, tells that it does.
        const TarnwickProcess::Env env{{"SKIRMORA_EXIT_NOTE", QString::fromStdString(note)},
                                       {"SKIRMORA_TERM_DELAY_MS", c.ignoresTerm ? "never" : ""},
                                       {"SKIRMORA_FORK_CHILD", "group"},
                                       {"SKIRMORA_PIDS_FILE", QString::fromStdString(pidsFile)}};
        TarnwickProcess program(dir.Path(), With(env), c.program.path);
        ASSERT_TRUE(program.Started());
        const long server = WaitForServer(program);
        ASSERT_NE(server, 0) << program.Output();
        ASSERT_TRUE(probe::WaitUntil([&] { return !ReadPids(pidsFile).empty(); }));

        ASSERT_TRUE(program.Signal(SIGTERM));
        // The bound itself is APP_STOP_TIME + 1 s; the 10 s beyond it are for a loaded machine only.
        const auto deadline = kStopTime + 1s + 10s;
        EXPECT_TRUE(probe::WaitUntil([&] { return Gone(server) && ::kill(-static_cast<pid_t>(server), 0) != 0; },
                                     deadline))
            << "the server outlived the stop time";
        for (long helper : ReadPids(pidsFile))
            EXPECT_TRUE(probe::WaitUntil([&] { return Gone(helper); }, deadline)) << "helper " << helper;
        ASSERT_TRUE(program.WaitForExit(30000)) << c.program.name << " did not end";
        EXPECT_TRUE(program.EndedCleanly()) << program.Output();
        EXPECT_EQ(ReadFile(note), c.ignoresTerm ? "" : "terminated\n");
    }
}

// Stop asks too, and the window goes on working while it waits: the page offers neither Start nor Stop until the
// server is gone, at the latest APP_STOP_TIME plus the second a kill is given.
TEST(Hardening, StopAsksFirstThenKillsWithinTheStopTimeWithoutHoldingTheWindow) {
    constexpr auto kStopTime = 2s;
    for (bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "server ignores SIGTERM" : "server ends on SIGTERM");
        ServerFixture f;
        const std::string note = f.dir.Path("exit-note.txt");
        probe::ScopedEnv exitNote("SKIRMORA_EXIT_NOTE", note);
        probe::ScopedEnv termDelay("SKIRMORA_TERM_DELAY_MS", ignoresTerm ? "never" : "");
        // The helper, started once the server handles SIGTERM, tells that it does.
        probe::ScopedEnv helper("SKIRMORA_FORK_CHILD", "group");
        probe::ScopedEnv pidsFile("SKIRMORA_PIDS_FILE", f.dir.Path("helpers.txt"));
        f.WriteIni("[SESSION1]\nSESSION_NAME=alpha\nAPP_FILENAME=" + ServerFixture::Server() +
                   "\n[SYSTEM]\nAPP_CHECK_TIME=1\nAPP_STOP_TIME=" + std::to_string(kStopTime.count()) + "\n");
        CTarnwickDlg dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf");
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        CSessionPage& page = dlg.GetSessionPage1();
        const auto runUntil = [](const std::function<bool()>& done, std::chrono::milliseconds deadline) {
            return probe::WaitUntil(
                [&] {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                    return done();
                },
                deadline);
        };

        page.GetDlgItemAs<QAbstractButton>(IDC_START)->click();
        ASSERT_FALSE(f.WaitForServerWords().empty());
        const long server = f.session1.GetProcess().pid;
        ASSERT_TRUE(probe::WaitUntil([&] { return !probe::ReadLines(f.dir.Path("helpers.txt")).empty(); }));

        page.GetDlgItemAs<QAbstractButton>(IDC_STOP)->click();
        if (ignoresTerm) {
            EXPECT_EQ(ButtonState(page), Buttons::Mixed) << "Stop waited for the server, or did not ask it first";
        }
        // The bound itself is APP_STOP_TIME + 1 s; the 10 s beyond it are for a loaded machine only.
        EXPECT_TRUE(runUntil([&] { return ButtonState(page) == Buttons::Stopped; }, kStopTime + 1s + 10s));
        // Reaped by the window; a killed helper may wait a moment longer for whoever inherits it to reap it.
        EXPECT_TRUE(Gone(server)) << "the server outlived the stop";
        for (long helper : ReadPids(f.dir.Path("helpers.txt"))) {
            EXPECT_FALSE(probe::IsAlive(helper)) << "helper " << helper;
            EXPECT_TRUE(probe::WaitUntil([&] { return Gone(helper); })) << "helper " << helper;
        }
        EXPECT_EQ(ReadFile(note), ignoresTerm ? "" : "terminated\n");

        dlg.GetOkButton()->click();
        EXPECT_TRUE(runUntil([&] { return !dlg.isVisible(); }, 20s));
    }
}

} // namespace
