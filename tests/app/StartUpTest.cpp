/*
 * Tests the checks made when the program starts. The display check and the data-directory choice
 * read the environment only through a lookup function, so each case builds that function from a
 * table. The supervisor search is given a file system layout in a scratch directory. Two tests
 * start the built program as a child process with a changed environment and check its exit code,
 * its error output and which files it leaves behind.
 */
#include "app/DisplayCheck.h"
#include "app/UserDirectory.h"

#include "support/ScratchDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Both an empty platform and a named desktop one are refused without DISPLAY or WAYLAND_DISPLAY.
// Offscreen and vnc need neither, so "vnc:size=800x600" passes with both empty.
TEST(DisplayCheck, OnlyADesktopPlatformWithoutDisplayIsRefused) {
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool refused;
    } cases[] = {
        {"", "", "", true},
        {"xcb", "", "", true},
        {"wayland", "", "", true},
        {"", ":0", "", false},
        {"", "", "wayland-0", false},
        {"xcb", "localhost:10.0", "", false},
        {"offscreen", "", "", false},
        {"vnc:size=800x600", "", "", false},
    };
    for (const auto& c : cases) {
        const std::map<std::string, std::string> env{
            {"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}};
        // A name missing from the map reads as "", the same as a variable set to the empty string.
        auto getenv = [&env](const char* name) {
            const auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        SCOPED_TRACE(std::string(c.platform) + "|" + c.display + "|" + c.wayland);
        const std::string message = MissingDisplayMessage(getenv, false);
        EXPECT_EQ(!message.empty(), c.refused) << message;
        // With the second argument true, a refusal must name tarnwickd and an accepted case must
        // not.
        EXPECT_EQ(MissingDisplayMessage(getenv, true).find("tarnwickd") != std::string::npos, c.refused);
    }
}

TEST(DisplayCheck, SupervisorIsFoundBesideTheProgramOrOnThePath) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path("bin"));
    // The file tarnwickd does not exist yet, so even searching the bin directory finds nothing.
    EXPECT_FALSE(HeadlessSupervisorInstalled(dir.Path("bin/tarnwick"), dir.Path("bin")));
    WriteFile(dir.Path("bin/tarnwickd"), "");
    // An empty path list still finds tarnwickd beside the program's own path.
    EXPECT_TRUE(HeadlessSupervisorInstalled(dir.Path("bin/tarnwick"), ""));
    // A bare program name is found only through the path list, here its second entry after
    // /nowhere.
    EXPECT_TRUE(HeadlessSupervisorInstalled("tarnwick", "/nowhere:" + dir.Path("bin")));
    // Neither /nowhere nor the empty entries lead to the bin directory.
    EXPECT_FALSE(HeadlessSupervisorInstalled("tarnwick", "/nowhere::"));
}

// Without a display the program says so itself and fails, instead of Qt's advice to reinstall it.
TEST(DisplayCheck, ProgramWithoutDisplaySaysItNeedsOne) {
    ScratchDir dir;
    QProcess tarnwick;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With all three removed the platform is empty, which the first test shows is refused.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    tarnwick.setProcessEnvironment(env);
    tarnwick.setWorkingDirectory(QString::fromStdString(dir.Path()));
    tarnwick.start(TARNWICK_BINARY, {});
    ASSERT_TRUE(tarnwick.waitForFinished(20000));
    EXPECT_EQ(tarnwick.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(tarnwick.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(tarnwick.readAllStandardError());
    EXPECT_TRUE(err.contains("no display")) << err.toStdString();
    // "einstalling" matches both the capitalised and the lower-case "reinstalling".
    EXPECT_FALSE(err.contains("einstalling")) << err.toStdString();
    // The refusal comes before any settings file is written into the working directory.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("tarnwick.ini"))) << "nothing written";
}

TEST(UserDirectory, DataHomeOrHomeDecides) {
    const struct {
        const char* dataHome;
        const char* home;
        const char* dir;
    } cases[] = {
        {"/srv/data", "/home/a", "/srv/data/tarnwick"},
        {"", "/home/a", "/home/a/.local/share/tarnwick"},
        {"relative/data", "/home/a", "/home/a/.local/share/tarnwick"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Any other name reads as empty.
        auto getenv = [&c](const char* name) {
            return std::string(std::string(name) == "XDG_DATA_HOME" ? c.dataHome : std::string(name) == "HOME" ? c.home : "");
        };
        // A relative XDG_DATA_HOME is treated like an empty one and falls back to HOME; with both
        // empty the result is "".
        EXPECT_EQ(UserDataDirectory(getenv), c.dir) << c.dataHome << "|" << c.home;
    }
}

// The desktop's menu entry starts the program with --user-dir: it makes the user's data directory and
// keeps its settings there, wherever it was started.
TEST(UserDirectory, ProgramStartedFromTheMenuWorksInTheUsersDataDirectory) {
    ScratchDir dir;
    QProcess tarnwick;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARNWICK_EXIT_AFTER_PAINT", "1");
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir.Path("data")));
    tarnwick.setProcessEnvironment(env);
    std::filesystem::create_directories(dir.Path("elsewhere"));
    tarnwick.setWorkingDirectory(QString::fromStdString(dir.Path("elsewhere")));
    // Merged channels let the failure message show both output streams through readAll.
    tarnwick.setProcessChannelMode(QProcess::MergedChannels);
    tarnwick.start(TARNWICK_BINARY, {"--user-dir"});
    ASSERT_TRUE(tarnwick.waitForFinished(20000));
    EXPECT_EQ(tarnwick.exitCode(), 0) << tarnwick.readAll().toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.Path("data/tarnwick/tarnwick.ini")));
    // The working directory stays empty, so the settings went only to the data directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("elsewhere")));
}

} // namespace
