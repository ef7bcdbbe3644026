#pragma once

// What a refused private file must come to, on every system: neither read nor replaced, the reason given.

#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

inline void ExpectRefused(const std::string& path, const std::string& bytes, const std::string& reason) {
    std::string contents = "stale";
    std::string error;
    EXPECT_EQ(platform::ReadPrivateFileContents(path, contents, 4096, error), platform::ReadStatus::Failed);
    EXPECT_EQ(contents, "");
    EXPECT_EQ(error, reason);
    EXPECT_FALSE(platform::ReplacePrivateFileContents(path, "PASSWORD=new\n", error));
    EXPECT_EQ(error, reason);
    EXPECT_EQ(ReadFile(path), bytes);
}
