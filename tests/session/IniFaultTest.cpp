#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

// Neither the INI file nor its directory is writable for Tarnwick: the settings still load, the write-back of the
// check time and every save fail silently, and the file stays exactly as it was.
TEST(IniFault, DirectoryWithoutWritePermissionKeepsFileAndRecord) {
    ScratchDir dir;
    const std::string ini = dir.Path("tarnwick.ini");
    const std::string text = "[SYSTEM]\r\nAPP_CHECK_TIME=abc\r\n[SESSION1]\r\nSESSION_NAME=Keep\r\nMAX_PLAYERS=12\r\n";
    WriteFile(ini, text, static_cast<fs::perms>(0444));
    fs::permissions(dir.Path(), static_cast<fs::perms>(0555));

    probe::RunUnprivileged(dir.Path(), [&] {
        const ScopedCurrentDir inDir(dir.Path());
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        CSessionSettings s(1, era1, era2);
        s.LoadSettings();
        EXPECT_EQ(s.m_strSessionName, "Keep");
        EXPECT_EQ(s.m_nMaxPlayers, 12);
        EXPECT_EQ(s.m_nAppCheckTime, 0);
        s.m_strSessionName = "Changed";
        s.m_nAutoRestart = 1;
        EXPECT_FALSE(s.SaveSettings()) << "the failed save reported success";
        EXPECT_EQ(s.m_strSessionName, "Changed") << "the failed save changed the record";
        EXPECT_EQ(s.m_nAutoRestart, 1) << "the failed save changed the record";
        EXPECT_EQ(ReadFile(ini), text);
        EXPECT_EQ(EntryNames(dir.Path()), std::set<std::string>{"tarnwick.ini"});
    });
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);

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

    // Nothing is handed over: the file keeps its owner, and a file put in its place would show another.
    probe::RunUnprivileged({}, [&] {
        const ScopedCurrentDir inDir(dir.Path());
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        CSessionSettings s(1, era1, era2);
        s.LoadSettings();
        s.m_strSessionName = "Changed";
        s.m_nAutoRestart = 1;
        s.SaveSettings();

        CSessionSettings reread(1, era1, era2);
        reread.LoadSettings();
        EXPECT_EQ(reread.m_strSessionName, "Changed") << "the save was not stored";
        EXPECT_EQ(reread.m_nAutoRestart, 1) << "the save was not stored";
        EXPECT_EQ(reread.m_nMaxPlayers, 12);
    });
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);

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
