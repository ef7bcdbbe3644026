#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/ChildProcessProbe.h"
#include "support/ResourceUsage.h"
#include "support/ScratchDir.h"
#include "support/StandInRecord.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Our children that have ended but were never waited for.
std::size_t OurZombies() {
    std::size_t count = 0;
    for (long pid : probe::ChildrenOf(::getpid()))
        count += probe::IsOurZombie(pid) ? 1 : 0;
    return count;
}

// Records that start the stand-in server from a scratch current directory, where their INI file goes too.
class SupervisionFaultTest : public ::testing::Test {
protected:
    void Prepare(CSessionSettings& r) const { PrepareStandInRecord(r, dir.Path(), "Fault"); }

    ScratchDir dir{ScratchDir::AsCurrentDir};
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
};

} // namespace

TEST_F(SupervisionFaultTest, QuittingEndsAServerThatIgnoresTermAndWhatItStarted) {
    probe::ScopedEnv forkChild("SKIRMORA_FORK_CHILD", "1"); // server and child ignore SIGTERM
    long pid = 0;
    std::vector<long> children;
    {
        CSessionSettings record(1, era1, era2);
        Prepare(record);
        ASSERT_EQ(record.StartApp(), CSessionSettings::kStartLaunched) << record.GetLastStartError();
        pid = record.GetProcess().pid;
        ASSERT_TRUE(probe::WaitUntil([&] { return !(children = probe::ChildrenOf(pid)).empty(); }));
    }
    EXPECT_FALSE(probe::ReadProcStat(pid)) << "the server is still there or left as a zombie";
    for (long child : children) {
        EXPECT_TRUE(probe::WaitUntil([&] { return !probe::IsAlive(child); })) << "child " << child << " survived";
        if (probe::IsAlive(child))
            ::kill(static_cast<pid_t>(child), SIGKILL);
    }
}

// Every start saves first, as a press of Start does. Even cycles end with Stop; odd ones with a server that
// refuses its command line and exits at once, which the next check notices.
TEST_F(SupervisionFaultTest, ManyStartStopCyclesLeaveNoZombieDescriptorOrMemoryBehind) {
    CSessionSettings record(1, era1, era2);
    Prepare(record);
    const auto cycle = [&](int i) {
        const bool exitsAtOnce = i % 2 != 0;
        record.m_strAppCommandLineBasic = exitsAtOnce ? "/refused-switch" : kStandInSwitches;
        record.SaveSettings();
        ASSERT_EQ(record.StartApp(), CSessionSettings::kStartLaunched) << record.GetLastStartError();
        const long pid = record.GetProcess().pid;
        if (exitsAtOnce) {
            int result = CSessionSettings::kCheckRunning;
            ASSERT_TRUE(
                probe::WaitUntil([&] { return (result = record.CheckApp()) != CSessionSettings::kCheckRunning; }));
            ASSERT_EQ(result, CSessionSettings::kCheckEnded);
        } else {
            ASSERT_EQ(record.StopApp(), CSessionSettings::kStopDone);
        }
        ASSERT_FALSE(record.HasProcess());
        ASSERT_FALSE(probe::ReadProcStat(pid)) << "cycle " << i << " left its server behind";
    };

    for (int i = 0; i < 10; ++i) // warm-up: buffers and caches that live for the whole run are made now
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const std::size_t fdsBefore = probe::OpenDescriptorCount();
    const std::size_t heapBefore = probe::HeapInUse();

    for (int i = 0; i < 200; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));

    EXPECT_EQ(OurZombies(), 0u);
    EXPECT_EQ(probe::OpenDescriptorCount(), fdsBefore);
    // Identical cycles should hold identical memory; the margin allows for allocator noise, while a leak
    // of even one argument list per cycle would pass it.
    const std::size_t heapAfter = probe::HeapInUse();
    EXPECT_LT(heapAfter, heapBefore + 32 * 1024) << "heap grew from " << heapBefore << " to " << heapAfter;
}
