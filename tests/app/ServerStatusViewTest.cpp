// The status line and the tab icons show what the core records about each server.

#include "app/TarnwickDlg.h"
#include "app/TerminationWatcher.h"

#include "pages/StatusIcons.h"
#include "res/Resource.h"
#include "support/ServerFixture.h"
#include "support/StandInRecord.h"

#include <QAccessible>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

namespace {

struct StatusFixture : ServerFixture {
    std::unique_ptr<CTarnwickDlg> dlg;

    explicit StatusFixture(const std::string& basicLine) {
        // A day between ticks: only the test's own OnTimer calls tick.
        WriteIni("[SESSION1]\nSESSION_NAME=alpha\nAPP_FILENAME=" + Server() + "\nAPP_COMMAND_LINE_BASIC=" + basicLine +
                 "\n[SYSTEM]\nAPP_CHECK_TIME=86400\n");
        dlg = std::make_unique<CTarnwickDlg>(session1, session2, era1, era2, "help.rtf");
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    QLabel* StatusLine() { return dlg->GetSessionPage1().findChild<QLabel*>("m_stServerStatus"); }
    std::string Status() { return StatusLine()->text().toStdString(); }
    // The tab shows the icon drawn for `icon`.
    bool TabShows(int tab, StatusIcon icon) {
        return dlg->GetTabControl()->tabIcon(tab).pixmap(16).toImage() == LoadStatusIcon(icon).pixmap(16).toImage();
    }
    // Waits until the server has ended by itself, then ticks.
    void EndAndTick() {
        const long pid = session1.GetProcess().pid;
        ASSERT_TRUE(probe::WaitUntil([pid] { return probe::IsOurZombie(pid); }));
        dlg->OnTimer();
    }
};

TEST(ServerStatusView, StatusLineAndTabIconFollowAServerThatEnds) {
    StatusFixture f(kStandInSwitches);
    ASSERT_NE(f.StatusLine(), nullptr);
    // Until the first start, the status line says where Tarnwick works.
    EXPECT_EQ(f.Status(), "Not started. Working folder: " + std::filesystem::current_path().string());
    EXPECT_TRUE(f.TabShows(0, StatusIcon::Stopped));
    EXPECT_TRUE(f.TabShows(1, StatusIcon::Stopped));
    EXPECT_EQ(f.dlg->GetTabControl()->tabText(0), "Session 1");

    QTest::mouseClick(f.dlg->GetSessionPage1().GetDlgItem(IDC_START), Qt::LeftButton);
    const long pid = f.session1.GetProcess().pid;
    ASSERT_NE(pid, 0);
    EXPECT_EQ(f.Status().rfind("Running for ", 0), 0u) << f.Status();
    EXPECT_NE(f.Status().find("(process " + std::to_string(pid) + ")"), std::string::npos) << f.Status();
    EXPECT_TRUE(f.TabShows(0, StatusIcon::Running));

    // The server has said what it runs; then something else kills it.
    ASSERT_TRUE(probe::WaitUntil(
        [&] { return ReadFile(f.dir.Path() / "tarnwick-session1.log").find("alpha\"") != std::string::npos; }));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    f.EndAndTick();
    EXPECT_EQ(f.Status().rfind("Ended at ", 0), 0u) << f.Status();
    EXPECT_NE(f.Status().find(", killed by signal 9 (SIGKILL): Skirmora dedicated server: session \"alpha\""),
              std::string::npos)
        << f.Status();
    EXPECT_TRUE(f.TabShows(0, StatusIcon::Error));
    EXPECT_EQ(f.dlg->GetTabControl()->tabToolTip(0).toStdString(), f.Status());

    // Plain, selectable text that a screen reader reads as it stands.
    EXPECT_EQ(f.StatusLine()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(f.StatusLine()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.StatusLine());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), f.Status());
}

TEST(ServerStatusView, ServerThatFailsAtOnceShowsItsExitCodeAndLastWords) {
    StatusFixture f(kStandInSwitches + " pass");
    QTest::mouseClick(f.dlg->GetSessionPage1().GetDlgItem(IDC_START), Qt::LeftButton);
    f.EndAndTick();
    EXPECT_NE(f.Status().find(", exit code 2: Skirmora dedicated server: cannot understand the command line: "
                              "unexpected word \"pass\" before /gamename"),
              std::string::npos)
        << f.Status();
    EXPECT_TRUE(f.TabShows(0, StatusIcon::Error));
}

// A server's end is noted as it happens, as the program wires it, not at the next tick: a run of a tenth of a
// second reads as such with a day between ticks.
TEST(ServerStatusView, AnEndIsNotedWhenItHappensWithItsOwnRunTime) {
    probe::ScopedEnv exitSoon("SKIRMORA_EXIT_AFTER_MS", "100:0");
    CTerminationWatcher watcher;
    StatusFixture f(kStandInSwitches);
    QObject::connect(&watcher, &CTerminationWatcher::childEnded, f.dlg.get(), &CTarnwickDlg::OnChildEnded);
    QTest::mouseClick(f.dlg->GetSessionPage1().GetDlgItem(IDC_START), Qt::LeftButton);
    ASSERT_NE(f.session1.GetProcess().pid, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Status().rfind("Ended at ", 0) == 0; }, 30000)) << f.Status();
    ASSERT_TRUE(f.session1.GetStatus().lastEnd.has_value());
    EXPECT_LT(f.session1.GetStatus().lastEnd->runTime, std::chrono::seconds(10));
    EXPECT_TRUE(f.TabShows(0, StatusIcon::Stopped));
}

} // namespace
