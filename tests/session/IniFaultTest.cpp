#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// Runs `checks` in a child process that has no power to ignore permission bits: as root, the child first
// becomes the unprivileged user "nobody". The checks return what went wrong, which comes back through a
// pipe; "" when everything held.
std::string RunUnprivileged(const std::function<std::string()>& checks) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string report;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                                 ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            report = "cannot give up root in the child";
        } else {
            report = checks();
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "the child did not end normally";
    return report;
}

} // namespace

// The INI file's directory is not writable for Tarnwick: the settings still load, the write-back of the
// check time and every save fail silently, and the file stays exactly as it was.
TEST(IniFault, DirectoryWithoutWritePermissionKeepsFileAndRecord) {
    ScratchDir dir;
    const std::string ini = dir.Path("tarnwick.ini");
    const std::string text = "[SYSTEM]\r\nAPP_CHECK_TIME=abc\r\n[SESSION1]\r\nSESSION_NAME=Keep\r\nMAX_PLAYERS=12\r\n";
    WriteFile(ini, text,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const std::string failures = RunUnprivileged([&] {
        std::string report;
        const auto check = [&report](bool held, const char* what) {
            if (!held)
                report += std::string(what) + "; ";
        };
        std::error_code ec;
        fs::current_path(dir.Path(), ec);
        if (ec)
            return "cannot enter the directory: " + ec.message();
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        CSessionSettings s(1, era1, era2);
        s.LoadSettings();
        check(s.m_strSessionName == "Keep" && s.m_nMaxPlayers == 12 && s.m_nAppCheckTime == 0,
              "the settings did not load");
        s.m_strSessionName = "Changed";
        s.m_nAutoRestart = 1;
        check(!s.SaveSettings(), "the failed save reported success");
        check(s.m_strSessionName == "Changed" && s.m_nAutoRestart == 1, "the failed save changed the record");
        check(ReadFile(ini) == text, "the file changed");
        check(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()) == 1,
              "something was left in the directory");
        return report;
    });
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(failures, "");
    EXPECT_EQ(ReadFile(ini), text);
}

// The directory refuses new files but the INI file itself is writable (a settings file made writable in a
// game folder): the load's write-back and the save are stored in place, and the file keeps its identity.
TEST(IniFault, WritableFileInReadOnlyDirectoryIsSavedInPlace) {
    ScratchDir dir;
    const std::string ini = dir.Path("tarnwick.ini");
    const std::string link = dir.Path("linked.ini");
    WriteFile(ini, "[SYSTEM]\r\nAPP_CHECK_TIME=abc\r\n[SESSION1]\r\nSESSION_NAME=Keep\r\nMAX_PLAYERS=12\r\n; note\r\n",
              static_cast<fs::perms>(0666));
    fs::create_hard_link(ini, link);
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    fs::permissions(dir.Path(), static_cast<fs::perms>(0555));

    const std::string failures = RunUnprivileged([&] {
        std::error_code ec;
        fs::current_path(dir.Path(), ec);
        if (ec)
            return "cannot enter the directory: " + ec.message();
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        CSessionSettings s(1, era1, era2);
        s.LoadSettings();
        s.m_strSessionName = "Changed";
        s.m_nAutoRestart = 1;
        s.SaveSettings();

        CSessionSettings reread(1, era1, era2);
        reread.LoadSettings();
        std::string report;
        if (reread.m_strSessionName != "Changed" || reread.m_nAutoRestart != 1 || reread.m_nMaxPlayers != 12)
            report += "the save was not stored; ";
        return report;
    });
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(failures, "");
    const std::string text = ReadFile(ini);
    EXPECT_NE(text.find("APP_CHECK_TIME=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SESSION_NAME=Changed\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; note\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadFile(link), text);
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// Saving where the new file cannot be completed (here: the file-size limit, which binds root as well)
// leaves the old file as it was and says nothing.
TEST(IniFault, FailedSaveLeavesOldFileIntact) {
    ScratchDir dir(ScratchDir::AsCurrentDir);
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    CSessionSettings s(1, era1, era2);
    s.LoadSettings();
    const std::string before = ReadFile(dir.Path("tarnwick.ini"));
    s.m_strSessionName = "Gamma";

    {
        const ScopedFileSizeLimit limit(100);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(s.SaveSettings());
    }

    EXPECT_EQ(ReadFile(dir.Path("tarnwick.ini")), before);
    EXPECT_EQ(s.m_strSessionName, "Gamma");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}
