#include "session/InstanceLock.h"
#include "platform/ProcessTree.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

// A second supervisor in the same directory is refused with the first one's process id; elsewhere it is not.
TEST(InstanceLock, OneSupervisorPerDirectory) {
    ScratchDir dir;
    ScratchDir other;
    InstanceLock first;
    ASSERT_EQ(first.Acquire(dir.Path().string()), InstanceLock::Outcome::Held);

    InstanceLock second;
    EXPECT_EQ(second.Acquire(dir.Path().string()), InstanceLock::Outcome::Refused);
    EXPECT_EQ(second.Message(),
              "Tarnwick is already running in this directory (process " + std::to_string(platform::OwnProcessId()) + ").");
    EXPECT_EQ(second.Acquire(other.Path().string()), InstanceLock::Outcome::Held);

    InstanceLock nowhere;
    EXPECT_EQ(nowhere.Acquire(dir.Path("missing")), InstanceLock::Outcome::Unlocked);
}
