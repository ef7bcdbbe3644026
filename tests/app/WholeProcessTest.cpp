#include "platform/ProfileFile.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cerrno>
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

// The real program, unattended: automatic restart starts the server at the first tick, and a SIGTERM
// ends the program and its server (and the server's own child) without leaving anything behind.
TEST(WholeProcess, StartsTheServerByItselfAndEndsItOnSigterm) {
    ScratchDir dir;
    const std::string server = TARNWICK_STANDIN_SERVER;
    WriteFile(dir.Path("tarnwick.ini"), "[SESSION1]\r\nSESSION_NAME=alpha\r\nAUTO_RESTART=1\r\nAPP_FILENAME=" + server +
                                            "\r\n[SYSTEM]\r\nAPP_CHECK_TIME=1\r\n");

    QProcess tarnwick;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SKIRMORA_ARGS_FILE", QString::fromStdString(dir.Path("args.txt")));
    env.insert("SKIRMORA_FORK_CHILD", "1"); // a server that ignores SIGTERM and has a child of its own
    tarnwick.setProcessEnvironment(env);
    tarnwick.setWorkingDirectory(QString::fromStdString(dir.Path()));
    tarnwick.setProcessChannelMode(QProcess::MergedChannels);
    tarnwick.start(TARNWICK_BINARY, {});
    ASSERT_TRUE(tarnwick.waitForStarted(20000));
    const long tarnwickPid = tarnwick.processId();

    const std::vector<std::string> words = probe::WaitForArgsFile(dir.Path("args.txt"));
    ASSERT_FALSE(words.empty()) << "the server did not start: " << tarnwick.readAll().toStdString();
    EXPECT_EQ(words.front(), server);

    std::vector<long> servers;
    ASSERT_TRUE(probe::WaitUntil([&] { return (servers = probe::ChildrenOf(tarnwickPid)).size() == 1; }));
    const long serverPid = servers.front();
    std::vector<long> grandchildren;
    ASSERT_TRUE(probe::WaitUntil([&] { return !(grandchildren = probe::ChildrenOf(serverPid)).empty(); }));

    ASSERT_EQ(::kill(static_cast<pid_t>(tarnwickPid), SIGTERM), 0);
    ASSERT_TRUE(tarnwick.waitForFinished(20000)) << "Tarnwick did not end";
    EXPECT_EQ(tarnwick.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tarnwick.exitCode(), 0) << tarnwick.readAll().toStdString();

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
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"tarnwick.ini", "args.txt"}));
}

} // namespace
