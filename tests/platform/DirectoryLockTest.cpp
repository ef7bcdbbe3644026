/*
 * Checks that one lock file has one holder at a time, that a refused caller is told the holder's
 * pid, and that a lock in a missing directory fails with the system's reason.
 */
#include "platform/DirectoryLock.h"
#include "platform/ProcessTree.h"
#include "support/FileAccess.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

using platform::DirectoryLock;

TEST(DirectoryLock, OneHolderAtATimeNamedToTheOthers) {
    ScratchDir dir;
    const std::string path = dir.Path("tarnwick.lock");
    long holder = -1;
    std::string error;

    DirectoryLock first;
    ASSERT_EQ(first.Acquire(path, holder, error), DirectoryLock::Result::Acquired) << error;
    // The lock file holds the holder's pid followed by a newline.
    EXPECT_EQ(ReadFile(path), std::to_string(platform::OwnProcessId()) + "\n");

    DirectoryLock second;
    EXPECT_EQ(second.Acquire(path, holder, error), DirectoryLock::Result::HeldByOther);
    EXPECT_EQ(holder, platform::OwnProcessId());
    // A refused Acquire leaves the object holding nothing.
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    // Once the first lock is released, another lock object may take the same file.
    EXPECT_EQ(second.Acquire(path, holder, error), DirectoryLock::Result::Acquired);

    DirectoryLock nowhere;
    EXPECT_EQ(nowhere.Acquire(dir.Path("no-such-dir/tarnwick.lock"), holder, error), DirectoryLock::Result::Failed);
    EXPECT_EQ(error, probe::MissingDirectoryReason());
}
