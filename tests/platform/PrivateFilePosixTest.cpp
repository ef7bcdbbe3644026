/*
 * Checks on POSIX that a private file is created with mode 0600 whatever the umask and keeps that
 * mode when replaced. It also checks that a file other users may read or write is neither read nor
 * replaced, keeps its mode, and is refused with a message that names the mode.
 */
#include "platform/AtomicFile.h"
#include "platform/PrivateFileRefusal.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the permission and special bits, or 0xffff when stat fails, a value that no expected mode
// equals.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xffff;
}

// Sets the process umask for one scope and puts the old one back when the scope ends.
class ScopedUmask final {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

} // namespace

TEST(PrivateFile, CreatedForItsOwnerAloneWhateverTheUmask) {
    // Ranges from no mask at all to one that clears every bit, and the mode must come out as 0600
    // each time.
    for (const mode_t mask : {0000, 0022, 0077, 0777}) {
        SCOPED_TRACE(mask);
        ScratchDir dir;
        const std::string path = dir.Path("tarnwick.secret");
        std::string error;
        {
            ScopedUmask umask(mask);
            ASSERT_TRUE(platform::ReplacePrivateFileContents(path, "[SESSION1]\nPASSWORD=s3cret\n", error)) << error;
            EXPECT_EQ(ModeOf(path), 0600u);
            // Replaced, it stays as private as it was.
            ASSERT_TRUE(platform::ReplacePrivateFileContents(path, "x", error)) << error;
            EXPECT_EQ(ModeOf(path), 0600u);
        }
        std::string contents;
        EXPECT_EQ(platform::ReadPrivateFileContents(path, contents, 4096, error), platform::ReadStatus::Ok) << error;
        EXPECT_EQ(contents, "x");
    }
}

TEST(PrivateFile, OneOthersMayUseIsNeitherReadNorWritten) {
    // Each mode lets the group or other users read or write the file.
    for (const unsigned mode : {0640u, 0604u, 0620u, 0602u, 0644u, 0660u, 0666u}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        const std::string path = dir.Path("tarnwick.secret");
        WriteFile(path, "PASSWORD=s3cret\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);

        char octal[8];
        // The mode as four octal digits, so 0640 gives "0640" in the expected message.
        std::snprintf(octal, sizeof octal, "%04o", mode);
        const std::string expected = "The file \"" + path + "\" may be read or changed by other users (permissions " +
                                     octal + "), so it is not used. Allow its owner alone to use it (chmod 600).";
        ExpectRefused(path, "PASSWORD=s3cret\n", expected);
        // The refusal leaves the permissions as they were.
        EXPECT_EQ(ModeOf(path), mode);
    }
}
