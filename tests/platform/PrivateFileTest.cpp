/*
 * Tests the private-file pair: ReplacePrivateFileContents writes a file only its owner may use,
 * and ReadPrivateFileContents reads it back. Once others may read the file, both calls refuse it,
 * and the read empties its output and gives an error. The bytes on disk stay as they were, and a
 * missing file reads as Missing with no error.
 */
#include "platform/AtomicFile.h"
#include "support/FileAccess.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

// Made private, read back; once others may read it, neither read nor written, and its bytes stay as they were.
TEST(PrivateFile, RefusedOnceOthersMayReadIt) {
    ScratchDir dir;
    const std::string path = dir.Path("tarnwick.secret");
    std::string error;
    ASSERT_TRUE(platform::ReplacePrivateFileContents(path, "PASSWORD=s3cret\n", error)) << error;
    EXPECT_TRUE(probe::OnlyOwnerMayUse(path));
    std::string contents;
    ASSERT_EQ(platform::ReadPrivateFileContents(path, contents, 4096, error), platform::ReadStatus::Ok) << error;
    EXPECT_EQ(contents, "PASSWORD=s3cret\n");

    ASSERT_TRUE(probe::LetOthersRead(path));
    EXPECT_EQ(platform::ReadPrivateFileContents(path, contents, 4096, error), platform::ReadStatus::Failed);
    EXPECT_EQ(contents, "");
    // rfind from position 0 matches only at the very start, so a result of 0 means the error
    // begins with the quoted path and this wording.
    EXPECT_EQ(error.rfind("The file \"" + path + "\" may be read or changed by other users (", 0), 0u) << error;
    EXPECT_FALSE(platform::ReplacePrivateFileContents(path, "PASSWORD=new\n", error));
    EXPECT_NE(error.find("may be read or changed by other users"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), "PASSWORD=s3cret\n");
}

TEST(PrivateFile, MissingIsNoError) {
    ScratchDir dir;
    std::string contents;
    std::string error;
    EXPECT_EQ(platform::ReadPrivateFileContents(dir.Path("tarnwick.secret"), contents, 4096, error),
              platform::ReadStatus::Missing);
    EXPECT_EQ(error, "");
}
