// What a profile write does with the facts of a POSIX file system: modes, symbolic links, the file-size limit.

#include "platform/ProfileFile.h"
#include "platform/ProfileFileOnDisk.h"
#include "support/FileSizeLimit.h"
#include "support/Unprivileged.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST_F(ProfileFileOnDisk, ReadsAndCreatesFiles) {
    const std::string path = m_dir.Path("new.ini");
    EXPECT_EQ(platform::ReadProfileText(path, "S", "K", "dflt", 10), "dflt");
    EXPECT_EQ(platform::ReadProfileInt(path, "S", "K", 7), 7);
    EXPECT_EQ(platform::ReadProfileText(m_dir.Path().string(), "S", "K", "dflt", 10),
              "dflt"); // a directory reads as absent

    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "K", "v"));
    EXPECT_EQ(ReadFile(path), "[S]\nK=v\n");
    EXPECT_EQ(platform::ReadProfileText(path, "s", "k", "dflt", 10), "v");

    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"}); // no temporary file left behind
}

TEST_F(ProfileFileOnDisk, RewriteKeepsPermissionsAndFollowsLinks) {
    const std::string path = m_dir.Path("app.ini");
    WriteFile(path, "[S]\nK=1\n");
    fs::permissions(path, static_cast<fs::perms>(0640));
    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "K", "2"));
    EXPECT_EQ(ReadFile(path), "[S]\nK=2\n");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));

    const std::string link = m_dir.Path("link.ini");
    fs::create_symlink("app.ini", link);
    ASSERT_TRUE(platform::WriteProfileValue(link, "S", "K", "3"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(path), "[S]\nK=3\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"app.ini", "link.ini"}));
}

TEST_F(ProfileFileOnDisk, FailedWritesAreSilentAndChangeNothing) {
    const std::string dirAsFile = m_dir.Path("dir.ini");
    fs::create_directory(dirAsFile);
    EXPECT_FALSE(platform::WriteProfileValue(dirAsFile, "S", "K", "v"));
    EXPECT_TRUE(fs::is_directory(dirAsFile));
    EXPECT_TRUE(fs::is_empty(dirAsFile));

    const std::string plainFile = m_dir.Path("plain");
    WriteFile(plainFile, "x");
    EXPECT_FALSE(platform::WriteProfileValue(plainFile + "/app.ini", "S", "K", "v"));
    EXPECT_EQ(ReadFile(plainFile), "x");

    EXPECT_FALSE(platform::WriteProfileValue(m_dir.Path("dangling.ini"), "S", "", "v"));
    fs::create_symlink("nowhere.ini", m_dir.Path("dangling.ini"));
    EXPECT_FALSE(platform::WriteProfileValue(m_dir.Path("dangling.ini"), "S", "K", "v"));
    EXPECT_TRUE(fs::is_symlink(m_dir.Path("dangling.ini")));

    // Made read-only by the operator: the rename would bypass that, so the file is left as it is.
    const std::string readOnly = m_dir.Path("locked.ini");
    WriteFile(readOnly, "[S]\nK=1\n");
    fs::permissions(readOnly, static_cast<fs::perms>(0444));
    EXPECT_FALSE(platform::WriteProfileValue(readOnly, "S", "K", "2"));
    EXPECT_EQ(ReadFile(readOnly), "[S]\nK=1\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling.ini", "dir.ini", "locked.ini", "plain"}));
}

// Sparse files cost no disk. A file over the bound reads as unreadable and is never replaced; one at the bound reads.
// A full disk in miniature: the file-size limit makes the write of the new contents fail part-way.
TEST_F(ProfileFileOnDisk, WriteThatRunsOutOfSpaceLeavesOldFileIntact) {
    const std::string path = m_dir.Path("app.ini");
    const std::string old = "[S]\r\nK=1\r\n; keep me\r\n";
    WriteFile(path, old);

    bool written = true;
    {
        const ScopedFileSizeLimit limit(64);
        ASSERT_TRUE(limit.Active());
        written = platform::WriteProfileValue(path, "S", "K", std::string(200, 'x'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});
}

TEST_F(ProfileFileOnDisk, UnreadableFileOrUnwritableFileAndDirectoryLeaveOldFileIntact) {
    const std::string path = m_dir.Path("app.ini");
    WriteFile(path, "[S]\nK=1\n");

    probe::RunUnprivileged(m_dir.Path(), [&] {
        fs::permissions(path, fs::perms::none);
        EXPECT_FALSE(platform::WriteProfileValue(path, "S", "K", "2"));
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadFile(path), "[S]\nK=1\n");

        // Neither the directory nor the file: nothing can be stored.
        fs::permissions(path, fs::perms::owner_read);
        fs::permissions(m_dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(platform::WriteProfileValue(path, "S", "K", "2"));
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        EXPECT_EQ(ReadFile(path), "[S]\nK=1\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});
    });
}

} // namespace
