/*
 * Shows that a directory lock held by a forked child is freed when that child is killed, while a
 * server the child spawned keeps running. The parent first meets the lock as HeldByOther, learns
 * the child's pid, kills the child, and then takes the lock itself.
 */
#include "platform/DirectoryLock.h"
#include "platform/Process.h"
#include "support/ChildProcessProbe.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using platform::DirectoryLock;

// However the holder ends, even killed, the lock is free again; the servers it started do not keep it.
TEST(DirectoryLock, GoesWithItsHolderNotWithItsServers) {
    ScratchDir dir;
    const std::string path = dir.Path("tarnwick.lock");
    // Once it holds the lock, the child sends the spawned server's pid through this pipe, or "0"
    // if locking or spawning failed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holderPid = ::fork();
    ASSERT_GE(holderPid, 0);
    if (holderPid == 0) {
        DirectoryLock lock;
        long ignored = 0;
        std::string error;
        platform::ProcessRecord server;
        const bool ok = lock.Acquire(path, ignored, error) == DirectoryLock::Result::Acquired &&
                        platform::SpawnProcess(TARNWICK_STANDIN_SERVER, {}, dir.Path(), server, error);
        const std::string line = ok ? std::to_string(server.pid) + "\n" : "0\n";
        [[maybe_unused]] const ssize_t n = ::write(ready[1], line.data(), line.size());
        // The child goes on holding the lock until the kill ends it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char buffer[32] = {};
    ASSERT_GT(::read(ready[0], buffer, sizeof buffer - 1), 0);
    ::close(ready[0]);
    // A zero here means the child failed to lock or to spawn.
    const long server = std::strtol(buffer, nullptr, 10);
    ASSERT_GT(server, 0);

    DirectoryLock lock;
    long holder = 0;
    std::string error;
    EXPECT_EQ(lock.Acquire(path, holder, error), DirectoryLock::Result::HeldByOther);
    // The refused caller is told the pid of the child that holds the lock.
    EXPECT_EQ(holder, holderPid);

    ASSERT_EQ(::kill(holderPid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holderPid, nullptr, 0), holderPid);
    // The server is still alive, so the lock being free again comes from its holder ending and not
    // from the server.
    EXPECT_TRUE(probe::IsAlive(server));
    EXPECT_EQ(lock.Acquire(path, holder, error), DirectoryLock::Result::Acquired) << error;
    ::kill(static_cast<pid_t>(server), SIGKILL);
}
