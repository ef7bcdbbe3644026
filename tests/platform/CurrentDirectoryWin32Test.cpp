/*
 * Checks on Windows that the current directory comes back as UTF-8 and that JoinPath puts exactly
 * one separator between a directory and a name.
 */
#include "platform/CurrentDirectory.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(CurrentDirectory, NamesNonAsciiDirectoryInUtf8) {
    ScratchDir dir(ScratchDir::AsCurrentDir);
    const fs::path named = dir.Path() / u8"Sérveur ödön 服务器";
    fs::create_directory(named);
    fs::current_path(named);
    // The UTF-8 bytes of the path, copied one by one into a std::string, are what CurrentDirectory
    // must return.
    const std::u8string expected = named.u8string();
    EXPECT_EQ(platform::CurrentDirectory(), std::string(expected.begin(), expected.end()));
}

TEST(JoinPath, OneSeparatorBetween) {
    EXPECT_EQ(platform::JoinPath("C:\\games\\server", "tarnwick.ini"), "C:\\games\\server\\tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("C:\\", "tarnwick.ini"), "C:\\tarnwick.ini");
    // A trailing forward slash counts as a separator too, so none is added.
    EXPECT_EQ(platform::JoinPath("C:/games/", "tarnwick.ini"), "C:/games/tarnwick.ini");
    // A UNC share root without a trailing separator gets a backslash like any other directory.
    EXPECT_EQ(platform::JoinPath("\\\\host\\share", "tarnwick.ini"), "\\\\host\\share\\tarnwick.ini");
    // The separator added on this system is a backslash.
    EXPECT_EQ(platform::JoinPath(".", "tarnwick.ini"), ".\\tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("", "tarnwick.ini"), "tarnwick.ini");
}

} // namespace
