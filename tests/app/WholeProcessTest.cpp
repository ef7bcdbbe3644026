#include "platform/ProfileFile.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"
#include "support/TarnwickProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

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
              (std::set<std::string>{"AddOn", "tarnwick.ini", "args.txt", "tarnwick-session1.log", "tarnwick.lock"}));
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
