#include "platform/AtomicFile.h"
#include "platform/PrivateFileRefusal.h"
#include "support/ScratchDir.h"
#include "support/WindowsFileAccess.h"

#include <gtest/gtest.h>


namespace {

constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kAdministrators = "S-1-5-32-544";

} // namespace

// Whatever the directory hands down, the file's list lets in the user and no one else but the system and the
// administrators; a replaced file stays so.
TEST(PrivateFile, CreatedForTheUserAloneWhateverTheDirectoryHandsDown) {
    ScratchDir dir;
    ASSERT_TRUE(probe::Grant(dir.Path().string(), kEveryone, FILE_GENERIC_READ, SUB_CONTAINERS_AND_OBJECTS_INHERIT));
    const std::string path = dir.Path("tarnwick.secret");
    const std::string user = probe::CurrentUserSid();
    std::string error;
    for (const char* contents : {"[SESSION1]\nPASSWORD=s3cret\n", "x"}) {
        SCOPED_TRACE(contents);
        ASSERT_TRUE(platform::ReplacePrivateFileContents(path, contents, error)) << error;
        const auto entries = probe::AccessEntries(path);
        ASSERT_TRUE(entries);
        bool userMayUse = false;
        for (const probe::AccessEntry& e : *entries) {
            EXPECT_TRUE(e.sid == user || e.sid == kSystem || e.sid == kAdministrators) << e.sid;
            userMayUse = userMayUse || (e.sid == user && (e.mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS);
        }
        EXPECT_TRUE(userMayUse);
    }
    std::string contents;
    EXPECT_EQ(platform::ReadPrivateFileContents(path, contents, 4096, error), platform::ReadStatus::Ok) << error;
    EXPECT_EQ(contents, "x");
}

// Reading or only appending is use enough; who else may use it is named (here Everyone, the account Wine's own
// lists name too: other accounts are checked on lists alone, in the access list test).
TEST(PrivateFile, AnAccessListThatLetsOthersInIsRefused) {
    for (const DWORD access : {DWORD{FILE_GENERIC_READ}, DWORD{FILE_APPEND_DATA}}) {
        SCOPED_TRACE(access);
        ScratchDir dir;
        const std::string path = dir.Path("tarnwick.secret");
        std::string error;
        ASSERT_TRUE(platform::ReplacePrivateFileContents(path, "PASSWORD=s3cret\n", error)) << error;
        ASSERT_TRUE(probe::Grant(path, kEveryone, access));

        const std::string expected = "The file \"" + path +
                                     "\" may be read or changed by other users (access granted to Everyone), so it "
                                     "is not used. Allow its owner alone to use it (the file's Security properties).";
        ExpectRefused(path, "PASSWORD=s3cret\n", expected);
    }
}
