// `tarnwickd status|stop|start|quit` against the real window, both as separate processes.

#include "platform/ProfileFile.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/TarnwickProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <regex>

namespace {

// The result of one client run. code stays -1 when the client does not finish in time or does not
// exit normally.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command-line client against the window's directory by appending "-C <dir>". It waits up
// to 20 s and returns the default Outcome on timeout. Output is read only after the process ends,
// so it is complete.
Outcome Tarnwickd(const ScratchDir& dir, const QStringList& args) {
    QProcess client;
    client.start(QStringLiteral(TARNWICKD_BINARY),
                 args + QStringList{"-C", QString::fromStdString(dir.Path().string())});
    Outcome outcome;
    if (!client.waitForFinished(20000))
        return outcome;
    // An exit code exists only for a normal exit; a client killed by a signal is reported as -1.
    outcome.code = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    outcome.out = client.readAllStandardOutput().toStdString();
    outcome.err = client.readAllStandardError().toStdString();
    return outcome;
}

} // namespace

// A request does what the page's own button does: Stop turns automatic restart off in the file and the session
// stays stopped; Start brings it back; quit ends the window and its servers.
TEST(WindowControl, StatusStopStartAndQuitReachTheWindow) {
    ScratchDir dir;
    const std::string server = TARNWICK_STANDIN_SERVER;
    WriteFile(dir.Path("tarnwick.ini"), "[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=1\r\nAPP_FILENAME=" + server +
                                            "\r\n[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");
    TarnwickProcess tarnwick(dir.Path());
    ASSERT_TRUE(tarnwick.Started());
    std::vector<long> servers;
    // The lambda stores each sample in servers, so after success servers.front() is the single
    // server's pid.
    ASSERT_TRUE(probe::WaitUntil([&] { return (servers = probe::ChildrenOf(tarnwick.Pid())).size() == 1; }))
        << tarnwick.Output();

    Outcome status = Tarnwickd(dir, {"status"});
    ASSERT_EQ(status.code, 0) << status.err;
    // The status line must start with session 1, show the running state, and name the pid found as
    // the window's child.
    EXPECT_TRUE(std::regex_search(
        status.out, std::regex("^session=1 state=running pid=" + std::to_string(servers.front()) + " .* name=alpha\n")))
        << status.out;

    const Outcome stop = Tarnwickd(dir, {"stop", "1"});
    EXPECT_EQ(stop.code, 0) << stop.err;
    // The stop answer may come before the state changes, so status is polled until its output
    // begins with the stopped line; find(...) == 0 means "at the start".
    EXPECT_TRUE(probe::WaitUntil([&] { return Tarnwickd(dir, {"status"}).out.find("session=1 state=stopped") == 0; }));
    EXPECT_EQ(platform::ProfileFile::Load(dir.Path("tarnwick.ini")).Find("SESSION1", "AUTO_RESTART"), "0");

    const Outcome start = Tarnwickd(dir, {"start", "1"});
    EXPECT_EQ(start.code, 0) << start.err;
    // rfind with position 0 is a starts-with test: the answer must begin with the started text.
    EXPECT_EQ(start.out.rfind("session 1 started (process ", 0), 0u) << start.out;
    // The window answers reload with exit code 1, while the daemon answers the same request with
    // 0.
    EXPECT_EQ(Tarnwickd(dir, {"reload"}).code, 1);

    EXPECT_EQ(Tarnwickd(dir, {"quit"}).code, 0);
    ASSERT_TRUE(tarnwick.WaitForExit()) << "Tarnwick did not end";
    EXPECT_TRUE(tarnwick.EndedCleanly()) << tarnwick.Output();
    // After quit the control channel file is gone, and a client then exits with code 3.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("tarnwick.ctl")));
    EXPECT_EQ(Tarnwickd(dir, {"status"}).code, 3);
}
