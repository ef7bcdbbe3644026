#include "app/TarnwickDlg.h"
#include "support/ResourceUsage.h"
#include "support/ServerFixture.h"
#include "ui/MessageBox.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// A server that dies the moment it starts, with automatic restart on: an unattended Tarnwick must start it
// again and again, never stop to show a box, and hold no more memory or descriptors for it. The session's
// clock makes each run last a minute, so no run is quick and every tick restarts.
TEST(RestartFault, ServerThatExitsAtOnceIsRestartedAtEveryTickWithoutGrowth) {
    probe::ScopedEnv exitAtOnce("SKIRMORA_EXIT_AFTER_MS", "0:1");
    ServerFixture f;
    f.WriteIni("[SESSION1]\nSESSION_NAME=alpha\nAUTO_RESTART=1\nAPP_FILENAME=" + ServerFixture::Server() +
               "\n[SYSTEM]\nAPP_CHECK_TIME=86400\n"); // only the test's own calls tick
    CMessageBox::Recorder boxes;
    auto dlg = std::make_unique<CTarnwickDlg>(f.session1, f.session2, f.era1, f.era2, "help.rtf");
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto now = std::chrono::steady_clock::now();
    dlg->GetSessionPage1().GetSession().SetClock([&now] { return now += std::chrono::minutes(1); });

    long previous = 0;
    const auto tick = [&](int i) {
        dlg->OnTimer();
        const long pid = f.session1.GetProcess().pid;
        ASSERT_NE(pid, 0) << "tick " << i << " did not start the server";
        ASSERT_NE(pid, previous) << "tick " << i;
        ASSERT_FALSE(probe::ReadProcStat(previous).has_value()) << "the ended server was not reaped";
        ASSERT_TRUE(probe::WaitUntil([pid] { return probe::IsOurZombie(pid); })) << "tick " << i;
        previous = pid;
    };

    for (int i = 0; i < 10; ++i) // warm-up: caches that live for the whole run are filled now
        ASSERT_NO_FATAL_FAILURE(tick(i));
    const std::size_t fdsBefore = probe::OpenDescriptorCount();
    const std::size_t heapBefore = probe::HeapInUse();

    for (int i = 0; i < 100; ++i)
        ASSERT_NO_FATAL_FAILURE(tick(i));

    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_EQ(probe::OpenDescriptorCount(), fdsBefore);
    const std::size_t heapAfter = probe::HeapInUse();
    EXPECT_LT(heapAfter, heapBefore + 32 * 1024) << "heap grew from " << heapBefore << " to " << heapAfter;
}

} // namespace
