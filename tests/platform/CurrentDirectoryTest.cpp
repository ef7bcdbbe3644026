#include "platform/CurrentDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary directory and goes back where it was afterwards.
class CurrentDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "tarnwick-cwd-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = fs::canonical(pattern);
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path m_previous;
    fs::path m_dir;
};

TEST_F(CurrentDirectoryTest, NamesDirectoryOfAnyLength) {
    EXPECT_EQ(platform::CurrentDirectory(), m_dir.string());

    // Longer than any fixed first buffer, and than the 260 bytes old systems allowed.
    const fs::path deep = m_dir / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
    fs::create_directories(deep);
    fs::current_path(deep);
    EXPECT_EQ(platform::CurrentDirectory(), deep.string());
}

TEST_F(CurrentDirectoryTest, RemovedDirectoryGivesDotNotRoot) {
    fs::create_directory(m_dir / "gone");
    fs::current_path(m_dir / "gone");
    fs::remove(m_dir / "gone");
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
