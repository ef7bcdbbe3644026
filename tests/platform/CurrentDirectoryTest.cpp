#include "platform/CurrentDirectory.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary directory and goes back where it was afterwards.
class CurrentDirectoryTest : public ::testing::Test {
protected:
    ScratchDir m_dir{ScratchDir::AsCurrentDir};
};

TEST_F(CurrentDirectoryTest, NamesDirectoryOfAnyLength) {
    EXPECT_EQ(platform::CurrentDirectory(), m_dir.Path().string());

    // Longer than any fixed first buffer, and than the 260 bytes old systems allowed.
    const fs::path deep = m_dir.Path() / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
    fs::create_directories(deep);
    fs::current_path(deep);
    EXPECT_EQ(platform::CurrentDirectory(), deep.string());
}

TEST_F(CurrentDirectoryTest, RemovedDirectoryGivesDotNotRoot) {
    fs::create_directory(m_dir.Path() / "gone");
    fs::current_path(m_dir.Path() / "gone");
    fs::remove(m_dir.Path() / "gone");
    EXPECT_EQ(platform::CurrentDirectory(), ".");
}

TEST(JoinPath, OneSeparatorBetween) {
    EXPECT_EQ(platform::JoinPath("/games/server", "tarnwick.ini"), "/games/server/tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("/", "tarnwick.ini"), "/tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("/games/", "tarnwick.ini"), "/games/tarnwick.ini");
    EXPECT_EQ(platform::JoinPath(".", "tarnwick.ini"), "./tarnwick.ini");
    EXPECT_EQ(platform::JoinPath("", "tarnwick.ini"), "tarnwick.ini");
}

} // namespace
