#include "app/TarnwickDlg.h"
#include "platform/ProfileFile.h"
#include "res/Resource.h"
#include "session/RunFile.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/ServerFixture.h"
#include "support/TarnwickProcess.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

bool ProcessGone(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
bool GroupGone(long group) {
    return ::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH;
}

// The real program, unattended: automatic restart starts the server at the first tick (with an add-on map
// found at start-up), and a SIGTERM ends the program and its server (and the server's own child) without
// leaving anything behind.
TEST(WholeProcess, StartsTheServerByItselfAndEndsItOnSigterm) {
    ScratchDir dir;
    const std::string server = TARNWICK_STANDIN_SERVER;
    dir.Write("AddOn/extra/mapinfo.txt", "ODW,Extra,ex1,a:,b:,100,100\r\n");
    WriteFile(dir.Path("tarnwick.ini"),
              "[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=1\r\nMAPS=ex1\r\nAPP_FILENAME=" + server +
                  "\r\n[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");

    TarnwickProcess tarnwick(dir.Path(), {{"SKIRMORA_ARGS_FILE", QString::fromStdString(dir.Path("args.txt"))},
                                          // a server that ignores SIGTERM and has a child of its own
                                          {"SKIRMORA_FORK_CHILD", "1"}});
    ASSERT_TRUE(tarnwick.Started());
    const long tarnwickPid = tarnwick.Pid();

    const std::vector<std::string> words = probe::WaitForArgsFile(dir.Path("args.txt"));
    ASSERT_FALSE(words.empty()) << "the server did not start: " << tarnwick.Output();
    EXPECT_EQ(words.front(), server);
    EXPECT_NE(std::find(words.begin(), words.end(), "ex1"), words.end()) << "the add-on map was not found";

    std::vector<long> servers;
    ASSERT_TRUE(probe::WaitUntil([&] { return (servers = probe::ChildrenOf(tarnwickPid)).size() == 1; }));
    const long serverPid = servers.front();
    std::vector<long> grandchildren;
    ASSERT_TRUE(probe::WaitUntil([&] { return !(grandchildren = probe::ChildrenOf(serverPid)).empty(); }));

    ASSERT_TRUE(tarnwick.Signal(SIGTERM));
    ASSERT_TRUE(tarnwick.WaitForExit()) << "Tarnwick did not end";
    EXPECT_TRUE(tarnwick.EndedCleanly()) << tarnwick.Output();

    // No server, zombie or orphan: the server's pid and its whole process group are gone.
    EXPECT_TRUE(probe::WaitUntil([&] { return ProcessGone(serverPid) && GroupGone(serverPid); }));
    for (long child : grandchildren)
        EXPECT_TRUE(ProcessGone(child)) << child;

    // The settings file holds what it held, rewritten by the start, and nothing was left beside it.
    const auto ini = platform::ProfileFile::Load(dir.Path("tarnwick.ini"));
    EXPECT_EQ(ini.Find("SESSION1", "SESSION_NAME"), "alpha");
    EXPECT_EQ(ini.Find("SESSION1", "AUTO_RESTART"), "1");
    EXPECT_EQ(ini.Find("SESSION1", "APP_FILENAME"), server);
    EXPECT_EQ(ini.Find("SYSTEM", "APP_CHECK_TIME"), "1");
    EXPECT_EQ(EntryNames(dir.Path()),
              (std::set<std::string>{"AddOn", "tarnwick.ini", "args.txt", "tarnwick-session1.log", "tarnwick.lock",
                                     "tarnwick.run"}));
    EXPECT_EQ(ReadFile(dir.Path("tarnwick.run")), "") << "no server recorded as running";
}

// Saves cut short by kills leave hidden temporaries beside the INI file. The next start removes those whose
// writer is gone, and nothing else: not a temporary that a running writer may still rename, nor another file's.
TEST(WholeProcess, StartUpRemovesTheTemporariesOfKilledSaves) {
    ScratchDir dir;
    const std::string dead = std::to_string(probe::EndedProcessId());
    const std::string running = std::to_string(::getpid());
    WriteFile(dir.Path("tarnwick.ini"), "[SESSION1]\r\nSESSION_NAME=alpha\r\n");
    for (const char* n : {"0", "1", "2"})
        WriteFile(dir.Path(".tarnwick.ini." + dead + "-" + n + ".tmp"), "[SESSION1]\r\nSESSION_NA");
    const std::set<std::string> others = {".tarnwick.ini." + running + "-0.tmp", ".notes.txt." + dead + "-0.tmp",
                                          "notes.txt"};
    for (const std::string& name : others)
        WriteFile(dir.Path(name), "kept");

    TarnwickProcess tarnwick(dir.Path(), {{"TARNWICK_EXIT_AFTER_PAINT", "1"}});
    ASSERT_TRUE(tarnwick.Started());
    ASSERT_TRUE(tarnwick.WaitForExit()) << "Tarnwick did not end";
    EXPECT_TRUE(tarnwick.EndedCleanly()) << tarnwick.Output();

    std::set<std::string> expected = others;
    expected.insert("tarnwick.ini");
    expected.insert("tarnwick.lock"); // the lock of one supervisor per directory stays; only its holding ends
    EXPECT_EQ(EntryNames(dir.Path()), expected);
    EXPECT_EQ(platform::ProfileFile::Load(dir.Path("tarnwick.ini")).Find("SESSION1", "SESSION_NAME"), "alpha");
}

// A check period below one second is one second: a server that exits at once is started again once a second,
// not a hundred times. The count of launches can never run ahead of the seconds gone by; a slow machine only
// makes it lag.
TEST(WholeProcess, CheckPeriodBelowOneSecondIsOneSecond) {
    for (const char* checkTime : {"0", "-1"}) {
        SCOPED_TRACE(std::string("APP_CHECK_TIME=") + checkTime);
        ScratchDir dir;
        const std::string launches = dir.Path("launches.txt");
        WriteFile(dir.Path("server.sh"), "#!/bin/sh\necho launched >> '" + launches + "'\n",
                  std::filesystem::perms::owner_all);
        WriteFile(dir.Path("tarnwick.ini"),
                  "[SESSION1]\nSESSION_NAME=alpha\nAUTO_RESTART=1\nAPP_FILENAME=" + dir.Path("server.sh") +
                      "\n[SYSTEM]\nAPP_CHECK_TIME=" + checkTime + "\n");
        const auto begin = std::chrono::steady_clock::now();
        TarnwickProcess tarnwick(dir.Path());
        ASSERT_TRUE(tarnwick.Started());

        ASSERT_TRUE(probe::WaitUntil([&] { return probe::ReadLines(launches).size() >= 3; })) << tarnwick.Output();
        const std::size_t count = probe::ReadLines(launches).size();
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        // A timer may fire a little early, never ten times too often.
        EXPECT_LE(std::chrono::milliseconds(900) * (count - 1), elapsed) << count << " launches";
        ASSERT_TRUE(tarnwick.Signal(SIGTERM));
        ASSERT_TRUE(tarnwick.WaitForExit());
    }
}

// An add-on record whose ticket count holds switches never reaches a server's command line: the record is
// skipped at start-up, so a stored rotation naming it keeps only the maps that are sound.
TEST(WholeProcess, AddOnRecordWithABlankNeverReachesTheServer) {
    ScratchDir dir;
    const std::string server = TARNWICK_STANDIN_SERVER;
    dir.Write("AddOn/pack/mapinfo.txt", "ODW,EVIL ODW,evi1l,league:,dominion:,100 /password pwned,200\r\n"
                                        "ODW,GOOD ODW,goo1l,league:,dominion:,300,300\r\n");
    WriteFile(dir.Path("tarnwick.ini"),
              "[SESSION1]\nSESSION_NAME=alpha\nAUTO_RESTART=1\nMAPS=evi1l goo1l\nAPP_FILENAME=" + server +
                  "\n[SYSTEM]\nAPP_CHECK_TIME=1\n");
    TarnwickProcess tarnwick(dir.Path(), {{"SKIRMORA_ARGS_FILE", QString::fromStdString(dir.Path("args.txt"))}});
    ASSERT_TRUE(tarnwick.Started());

    std::vector<std::string> words = probe::WaitForArgsFile(dir.Path("args.txt"));
    ASSERT_FALSE(words.empty()) << "the server did not start: " << tarnwick.Output();
    words.pop_back(); // its working directory
    EXPECT_EQ(std::vector<std::string>(words.end() - 3, words.end()),
              (std::vector<std::string>{"goo1l", "300", "300"}));
    EXPECT_EQ(std::count(words.begin(), words.end(), "/password"), 0);
    EXPECT_EQ(std::count(words.begin(), words.end(), "pwned"), 0);
    ASSERT_TRUE(tarnwick.Signal(SIGTERM));
    EXPECT_TRUE(tarnwick.WaitForExit());
}

// Both sessions fail to start at every tick, each with an error box that nobody closes. One signal ends the
// program all the same: the box open when it arrives is closed, and the other session is not tried after it.
TEST(WholeProcess, OneSignalEndsItWhileBothSessionsFailToStart) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(testing::Message() << "signal " << signal);
        ScratchDir dir;
        dir.Write("not-a-program", "plain text\n"); // there, but it cannot run
        WriteFile(dir.Path("tarnwick.ini"), "[SESSION1]\nSESSION_NAME=alpha\nAUTO_RESTART=1\nAPP_FILENAME=missing\n"
                                            "[SESSION2]\nSESSION_NAME=beta\nAUTO_RESTART=1\n"
                                            "APP_FILENAME=not-a-program\n[SYSTEM]\nAPP_CHECK_TIME=1\n");
        TarnwickProcess tarnwick(dir.Path());
        ASSERT_TRUE(tarnwick.Started());

        // Start saves the session's settings and then, with nothing in between, shows its error box: once the
        // settings are there, the signal is handled in that box's loop.
        const auto saved = [&](const char* section) {
            return platform::ProfileFile::Load(dir.Path("tarnwick.ini")).Find(section, "MAX_PLAYERS").has_value();
        };
        ASSERT_TRUE(probe::WaitUntil([&] { return saved("SESSION1"); })) << tarnwick.Output();
        ASSERT_TRUE(tarnwick.Signal(signal));
        ASSERT_TRUE(tarnwick.WaitForExit()) << "Tarnwick did not end";
        EXPECT_TRUE(tarnwick.EndedCleanly()) << tarnwick.Output();
        EXPECT_FALSE(saved("SESSION2")) << "session 2 was started after quitting had begun";
    }
}

} // namespace

namespace {

// --help and --version answer without a display; an option the program does not know is a usage error.
TEST(WholeProcess, CommandLineOptions) {
    const struct {
        QStringList args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, "Usage: tarnwick", ""},
        {{"--version"}, 0, "tarnwick 1.0", ""},
        {{"--bogus"}, 2, "", "tarnwick: unknown option '--bogus'\nTry 'tarnwick --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        QProcess tarnwick;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (c.exitCode == 0) {
            env.remove("DISPLAY"); // no display to be had
            env.insert("QT_QPA_PLATFORM", "xcb");
        }
        tarnwick.setProcessEnvironment(env);
        tarnwick.start(TARNWICK_BINARY, c.args);
        ASSERT_TRUE(tarnwick.waitForFinished(20000));
        EXPECT_EQ(tarnwick.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tarnwick.exitCode(), c.exitCode) << c.args.front().toStdString();
        const std::string out = tarnwick.readAllStandardOutput().toStdString();
        const std::string err = tarnwick.readAllStandardError().toStdString();
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << err; // after whatever Qt says about its set-up
    }
}

} // namespace

namespace {

// A host's directory, current while it lives. Session 1 runs the stand-in server; session 2 runs a script that
// notes each launch and exits, so that with automatic restart its launches count a supervisor's ticks (one a
// second). Servers note their words in args.txt and their helpers' ids in helpers.txt.
struct HostDirectory : ServerFixture {
    probe::ScopedEnv helpersFile{"SKIRMORA_PIDS_FILE", dir.Path("helpers.txt")};

    explicit HostDirectory(const std::string& session1Lines) {
        WriteFile(dir.Path("ticks.sh"), "#!/bin/sh\necho tick >> '" + dir.Path("ticks.txt") + "'\n",
                  std::filesystem::perms::owner_all);
        WriteIni("[SESSION1]\nSESSION_NAME=alpha\nAPP_FILENAME=" + Server() + "\n" + session1Lines +
                 "[SESSION2]\nSESSION_NAME=ticks\nAUTO_RESTART=1\nAPP_FILENAME=" + dir.Path("ticks.sh") +
                 "\n[SYSTEM]\nAPP_CHECK_TIME=1\nAPP_STOP_TIME=1\n");
    }

    // Waits until the supervisor running here has ticked `n` more times.
    bool WaitForTicks(std::size_t n) const {
        const std::size_t before = probe::ReadLines(dir.Path("ticks.txt")).size();
        return probe::WaitUntil([&] { return probe::ReadLines(dir.Path("ticks.txt")).size() >= before + n; });
    }
    std::vector<long> Helpers() const {
        std::vector<long> pids;
        for (const std::string& line : probe::ReadLines(dir.Path("helpers.txt")))
            pids.push_back(std::stol(line));
        return pids;
    }
    // The stand-in servers running in this directory, whoever started them (other tests' run elsewhere), without
    // their helpers.
    std::vector<long> Servers() const {
        const std::filesystem::path server = std::filesystem::canonical(Server());
        const std::vector<long> helpers = Helpers();
        std::vector<long> found;
        std::error_code error;
        for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code ignored;
            if (name.find_first_not_of("0123456789") != std::string::npos ||
                std::filesystem::read_symlink(it->path() / "exe", ignored) != server ||
                std::filesystem::read_symlink(it->path() / "cwd", ignored) != dir.Path())
                continue;
            const long pid = std::stol(name);
            if (probe::IsAlive(pid) && std::find(helpers.begin(), helpers.end(), pid) == helpers.end())
                found.push_back(pid);
        }
        return found;
    }
    bool NoServerRecorded() const { return !ReadRunEntry(dir.Path("tarnwick.run"), "SESSION1").has_value(); }
    bool ServerRecorded(long pid) const {
        const auto entry = ReadRunEntry(dir.Path("tarnwick.run"), "SESSION1");
        return entry && entry->pid == pid;
    }
};

// The window in this test's own process, used as a host uses it; it takes over recorded servers as the program
// does at start-up (it holds no lock: no other Tarnwick may run here meanwhile). It ticks only when the test
// calls Tick; error boxes are recorded.
struct InProcessWindow {
    CMessageBox::Recorder boxes;
    CTarnwickDlg dlg;

    explicit InProcessWindow(ServerFixture& f) : dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf") {
        f.session1.m_nAppCheckTime = 86400;
        dlg.AdoptRecordedServers();
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    CSessionPage& Page() { return dlg.GetSessionPage1(); }
    void Click(int id) { Page().GetDlgItemAs<QAbstractButton>(id)->click(); }
    void Tick() { dlg.OnTimer(); }
    // Runs the window's events (its stop timer among them) until `done` holds.
    static bool RunUntil(const std::function<bool()>& done) {
        return probe::WaitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return done();
        });
    }
    bool Stop() {
        Click(IDC_STOP);
        return RunUntil([&] { return ButtonState(Page()) == Buttons::Stopped; });
    }
    bool Quit() {
        dlg.GetOkButton()->click();
        return RunUntil([&] { return !dlg.isVisible(); });
    }
};

std::vector<std::string> After(const std::vector<std::string>& words, const std::string& word) {
    const auto at = std::find(words.begin(), words.end(), word);
    return at == words.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, words.end());
}

// The password typed once comes back after a relaunch: the automatic restart of the next Tarnwick passes the
// same /password, though the INI file never holds it. A password file others may read is refused at start-up
// with a message that names the file and not the password.
TEST(WholeProcess, RelaunchKeepsThePassword) {
    HostDirectory host("AUTO_RESTART=1\n");
    {
        InProcessWindow window(host);
        window.Page().GetDlgItemAs<QLineEdit>(IDC_PASSWORD)->setText("S3cret,pw!");
        window.Click(IDC_START);
        ASSERT_EQ(After(host.WaitForServerWords(), "/password").front(), "S3cret,pw!");
        ASSERT_TRUE(window.Quit());
    }
    host.ForgetServerWords();
    EXPECT_EQ(ReadFile(host.IniPath()).find("S3cret"), std::string::npos);

    {
        TarnwickProcess relaunched(host.dir.Path());
        ASSERT_TRUE(relaunched.Started());
        const std::vector<std::string> words = host.WaitForServerWords();
        ASSERT_FALSE(words.empty()) << relaunched.Output();
        EXPECT_EQ(After(words, "/password").front(), "S3cret,pw!");
        ASSERT_TRUE(relaunched.Signal(SIGTERM));
        ASSERT_TRUE(relaunched.WaitForExit());
    }

    ::chmod(host.dir.Path("tarnwick.secret").c_str(), 0644);
    InProcessWindow window(host);
    ASSERT_TRUE(InProcessWindow::RunUntil([&] { return !window.boxes.Texts().isEmpty(); }));
    EXPECT_TRUE(window.boxes.Texts().front().contains("tarnwick.secret\" may be read or changed by other users"));
    EXPECT_FALSE(window.boxes.Texts().front().contains("S3cret"));
    EXPECT_EQ(window.Page().GetDlgItemAs<QLineEdit>(IDC_PASSWORD)->text(), "");
}

// Stop stays stopped: neither the ticks that follow nor the next Tarnwick start the server again.
TEST(WholeProcess, StoppedServerStaysStoppedAcrossTicksAndARelaunch) {
    HostDirectory host("AUTO_RESTART=1\n");
    {
        InProcessWindow window(host);
        window.Tick();
        ASSERT_FALSE(host.WaitForServerWords().empty());
        ASSERT_TRUE(window.Stop());
        host.ForgetServerWords();
        window.Tick();
        window.Tick();
        EXPECT_FALSE(host.session1.HasProcess());
        ASSERT_TRUE(window.Quit());
    }
    EXPECT_EQ(host.IniValue("SESSION1", "AUTO_RESTART"), "0");

    TarnwickProcess relaunched(host.dir.Path());
    ASSERT_TRUE(relaunched.Started());
    ASSERT_TRUE(host.WaitForTicks(3)) << relaunched.Output();
    EXPECT_FALSE(std::filesystem::exists(host.ArgsPath())) << "started again";
    EXPECT_TRUE(host.Servers().empty());
    ASSERT_TRUE(relaunched.Signal(SIGTERM));
    EXPECT_TRUE(relaunched.WaitForExit());
}

// One supervisor per directory: a second Tarnwick says which process runs here and exits, touching neither
// the settings nor the server, and the first carries on.
TEST(WholeProcess, SecondInstanceExitsAndTheFirstKeepsWorking) {
    HostDirectory host("AUTO_RESTART=1\n");
    TarnwickProcess first(host.dir.Path());
    ASSERT_TRUE(first.Started());
    ASSERT_FALSE(host.WaitForServerWords().empty()) << first.Output();
    const std::vector<long> servers = host.Servers();
    ASSERT_EQ(servers.size(), 1u);
    ASSERT_TRUE(host.WaitForTicks(1)); // both sessions' starts have saved their settings
    const std::string ini = ReadFile(host.IniPath());

    TarnwickProcess second(host.dir.Path());
    ASSERT_TRUE(second.Started());
    const std::string message =
        "Tarnwick is already running in this directory (process " + std::to_string(first.Pid()) + ").";
    ASSERT_TRUE(probe::WaitUntil([&] { return second.Output().find(message) != std::string::npos; }))
        << second.Output();
    // Its error box waits for the operator; a termination signal closes it like any.
    ASSERT_TRUE(second.Signal(SIGTERM));
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 1);

    ASSERT_TRUE(host.WaitForTicks(2)) << "the first one still supervises";
    EXPECT_EQ(host.Servers(), servers);
    EXPECT_EQ(ReadFile(host.IniPath()), ini);
    ASSERT_TRUE(first.Signal(SIGTERM));
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_TRUE(first.EndedCleanly()) << first.Output();
    EXPECT_TRUE(probe::WaitUntil([&] { return host.Servers().empty(); }));
}

// However a server is ended, by Stop in the window or by quitting Tarnwick, its helper that left the process
// group with setsid() goes with it; also when the server was started by an earlier Tarnwick that was killed
// with SIGKILL and taken over at the next start (one server, never a second copy beside it).
TEST(WholeProcess, StopAndQuitEndTheServerAndItsHelpersAlsoWhenTakenOver) {
    enum class End { Stop, Quit };
    const struct {
        const char* what;
        bool takenOver;
        End end;
    } cases[] = {
        {"Stop", false, End::Stop},
        {"Quit", false, End::Quit},
        {"Stop of a server taken over", true, End::Stop},
        {"Quit of a server taken over", true, End::Quit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostDirectory host("AUTO_RESTART=1\n");
        probe::ScopedEnv setsidHelper("SKIRMORA_FORK_CHILD", "setsid");
        const auto serverAndHelperRun = [&] { return host.Servers().size() == 1 && host.Helpers().size() == 1; };

        long server = 0;
        if (c.takenOver) {
            TarnwickProcess killed(host.dir.Path());
            ASSERT_TRUE(killed.Started());
            ASSERT_TRUE(probe::WaitUntil(serverAndHelperRun)) << killed.Output();
            server = host.Servers().front();
            // The record follows the start by a moment; a kill in between leaves a server nobody can take over.
            ASSERT_TRUE(probe::WaitUntil([&] { return host.ServerRecorded(server); }));
            ASSERT_TRUE(killed.Signal(SIGKILL));
            ASSERT_TRUE(killed.WaitForExit());
            ASSERT_TRUE(probe::IsAlive(server));
        }

        if (c.end == End::Stop) {
            InProcessWindow window(host);
            EXPECT_EQ(ButtonState(window.Page()), c.takenOver ? Buttons::Running : Buttons::Stopped);
            window.Tick();
            ASSERT_TRUE(probe::WaitUntil(serverAndHelperRun));
            if (c.takenOver) {
                EXPECT_EQ(host.Servers(), std::vector<long>{server}) << "a second copy";
            }
            ASSERT_TRUE(window.Stop());
            EXPECT_TRUE(host.NoServerRecorded());
            ASSERT_TRUE(window.Quit());
        } else {
            TarnwickProcess tarnwick(host.dir.Path());
            ASSERT_TRUE(tarnwick.Started());
            if (c.takenOver) {
                ASSERT_TRUE(host.WaitForTicks(3)) << tarnwick.Output();
                EXPECT_EQ(host.Servers(), std::vector<long>{server}) << "a second copy";
            }
            ASSERT_TRUE(probe::WaitUntil(serverAndHelperRun)) << tarnwick.Output();
            ASSERT_TRUE(tarnwick.Signal(SIGTERM));
            ASSERT_TRUE(tarnwick.WaitForExit());
            EXPECT_TRUE(tarnwick.EndedCleanly()) << tarnwick.Output();
            EXPECT_TRUE(host.NoServerRecorded());
        }
        EXPECT_TRUE(probe::WaitUntil([&] { return host.Servers().empty(); }));
        for (long helper : host.Helpers())
            EXPECT_TRUE(probe::WaitUntil([helper] { return !probe::IsAlive(helper); })) << "helper " << helper;
    }
}

} // namespace
