/*
 * Checks the POSIX current-directory lookup and the joining of a directory and a file name.
 */
#include "platform/CurrentDirectory.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// After the current directory is removed, the lookup gives "." rather than "/".
TEST(CurrentDirectory, RemovedDirectoryGivesDotNotRoot) {
    ScratchDir dir{ScratchDir::AsCurrentDir};
    fs::create_directory(dir.Path() / "gone");
    fs::current_path(dir.Path() / "gone");
    fs::remove(dir.Path() / "gone");
    EXPECT_EQ(platform::CurrentDirectory(), ".");
}

TEST(JoinPath, OneSeparatorBetween) {
    EXPECT_EQ(platform::JoinPath("/games/server", "tarnwick.ini"), "/games/server/tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("/", "tarnwick.ini"), "/tarnwick.ini");
    // A trailing slash already separates the two parts, so none is added.
    EXPECT_EQ(platform::JoinPath("/games/", "tarnwick.ini"), "/games/tarnwick.ini");
    EXPECT_EQ(platform::JoinPath(".", "tarnwick.ini"), "./tarnwick.ini");
    // An empty directory leaves the name bare, with no separator in front of it.
    EXPECT_EQ(platform::JoinPath("", "tarnwick.ini"), "tarnwick.ini");
}

} // namespace
