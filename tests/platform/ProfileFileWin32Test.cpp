// What a profile write does with the facts of a Windows file system: the read-only attribute, files other
// programs hold open, and names outside the system code page.

#include "platform/ProfileFile.h"
#include "platform/ProfileFileOnDisk.h"

#include <filesystem>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

TEST_F(ProfileFileOnDisk, ReadsAndCreatesFiles) {
    const std::string path = m_dir.Path("new.ini");
    EXPECT_EQ(platform::ReadProfileText(path, "S", "K", "dflt", 10), "dflt");
    EXPECT_EQ(platform::ReadProfileText(m_dir.Path().string(), "S", "K", "dflt", 10),
              "dflt"); // a directory reads as absent

    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "K", "v"));
    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "L", "w"));
    EXPECT_EQ(ReadFile(path), "[S]\nK=v\nL=w\n"); // the same bytes as on Linux
    EXPECT_EQ(platform::ReadProfileText(path, "s", "k", "dflt", 10), "v");
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.ini"}); // no temporary file left behind
}

TEST_F(ProfileFileOnDisk, NonAsciiDirectoryName) {
    const std::u8string name = (m_dir.Path() / u8"Sérveur ödön 服务器").u8string();
    const std::string dir(name.begin(), name.end());
    ASSERT_TRUE(fs::create_directory(fs::path(name)));
    const std::string path = dir + "\\tarnwick.ini";
    ASSERT_TRUE(platform::WriteProfileValue(path, "SESSION1", "SESSION_NAME", "Ödön"));
    EXPECT_EQ(platform::ReadProfileText(path, "SESSION1", "SESSION_NAME", "", 259), "Ödön");
}

TEST_F(ProfileFileOnDisk, FailedWritesChangeNothing) {
    const std::string dirAsFile = m_dir.Path("dir.ini");
    fs::create_directory(dirAsFile);
    EXPECT_FALSE(platform::WriteProfileValue(dirAsFile, "S", "K", "v"));
    EXPECT_TRUE(fs::is_directory(dirAsFile));
    EXPECT_TRUE(fs::is_empty(dirAsFile));

    const std::string plainFile = m_dir.Path("plain");
    WriteFile(plainFile, "x");
    EXPECT_FALSE(platform::WriteProfileValue(plainFile + "\\app.ini", "S", "K", "v"));
    EXPECT_EQ(ReadFile(plainFile), "x");

    // Made read-only by the operator: the system's move would replace it all the same, so we do not try.
    const std::string readOnly = m_dir.Path("locked.ini");
    WriteFile(readOnly, "[S]\nK=1\n");
    ASSERT_TRUE(::SetFileAttributesW(fs::path(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::WriteProfileValue(readOnly, "S", "K", "2"));
    EXPECT_EQ(ReadFile(readOnly), "[S]\nK=1\n");
    EXPECT_TRUE(::GetFileAttributesW(fs::path(readOnly).c_str()) & FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW(fs::path(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dir.ini", "locked.ini", "plain"}));
}

// Another program (an editor, a backup tool) holds the file open without letting it be replaced: the write
// fails and the old file stays whole, with no temporary file left behind.
TEST_F(ProfileFileOnDisk, FileHeldOpenByAnotherProgramIsNotReplaced) {
    const std::string path = m_dir.Path("app.ini");
    WriteFile(path, "[S]\nK=1\n");
    const HANDLE held = ::CreateFileW(fs::path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool written = platform::WriteProfileValue(path, "S", "K", "2");
    ::CloseHandle(held);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), "[S]\nK=1\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});

    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "K", "2")); // and once it is let go, the write goes through
    EXPECT_EQ(ReadFile(path), "[S]\nK=2\n");
}

TEST_F(ProfileFileOnDisk, RewriteKeepsTheHiddenMark) {
    const std::string path = m_dir.Path("app.ini");
    WriteFile(path, "[S]\nK=1\n");
    ASSERT_TRUE(::SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(platform::WriteProfileValue(path, "S", "K", "2"));
    EXPECT_EQ(ReadFile(path), "[S]\nK=2\n");
    EXPECT_TRUE(::GetFileAttributesW(fs::path(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

} // namespace
