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
    const fs::path deep = m_dir.Path() / std::string(100, 'a') / std::string(100, 'b') / std::string(100, 'c');
    fs::create_directories(deep);
    fs::current_path(deep);
    EXPECT_EQ(platform::CurrentDirectory(), deep.string());
}

} // namespace
