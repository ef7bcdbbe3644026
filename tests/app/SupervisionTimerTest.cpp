#include "app/TarnwickDlg.h"

#include "res/Resource.h"
#include "session/StatusText.h"
#include "support/ServerFixture.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include <memory>
#include <string>

namespace {

// The main sheet over an INI file written first. The real timer's period is a day, so only the test's
// own OnTimer calls tick; error boxes are recorded.
struct TimerFixture : ServerFixture {
    CMessageBox::Recorder boxes;
    std::unique_ptr<CTarnwickDlg> dlg;

    explicit TimerFixture(const std::string& sections, int checkTime = 86400) {
        WriteIni(sections + "[SYSTEM]\nAPP_CHECK_TIME=" + std::to_string(checkTime) + "\n");
        dlg = std::make_unique<CTarnwickDlg>(session1, session2, era1, era2, "help.rtf");
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    CSessionPage& Page(int session) { return session == 1 ? dlg->GetSessionPage1() : dlg->GetSessionPage2(); }
    CSessionSettings& Record(int session) { return session == 1 ? session1 : session2; }

    // Waits until the recorded server has ended by itself, without reaping it.
    bool WaitUntilEnded(int session) {
        const long pid = Record(session).GetProcess().pid;
        return pid != 0 && probe::WaitUntil([pid] { return probe::IsOurZombie(pid); });
    }
};

std::string Section(int session, const std::string& lines) {
    return "[SESSION" + std::to_string(session) + "]\nAPP_FILENAME=" + ServerFixture::Server() + "\n" + lines;
}

// Armed once, from session 1's record, when the sheet first shows; a later change of the check time
// waits for the next run of the program.
TEST(SupervisionTimer, ArmedOnceWithSessionOnesPeriod) {
    TimerFixture f("", 3);
    EXPECT_TRUE(f.dlg->GetTimer().isActive());
    EXPECT_FALSE(f.dlg->GetTimer().isSingleShot());
    EXPECT_EQ(f.dlg->GetTimer().interval(), 3000);

    f.session1.m_nAppCheckTime = 7;
    f.dlg->OnTimer();
    f.dlg->hide();
    f.dlg->show();
    EXPECT_EQ(f.dlg->GetTimer().interval(), 3000);
}

// The server ends by itself; the next tick starts it again, whichever tab is showing, also for a
// session whose page was never shown.
TEST(SupervisionTimer, AutomaticRestartAfterTheServerEnds) {
    const struct {
        const char* what;
        int session;
        int tab;
    } cases[] = {
        {"session 1, its page visible", 1, 0},
        {"session 1, help tab visible", 1, 2},
        {"session 2, never shown", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        probe::ScopedEnv exitAtOnce("SKIRMORA_EXIT_AFTER_MS", "0:0");
        TimerFixture f(Section(c.session, "SESSION_NAME=alpha\nAUTO_RESTART=1\n"));
        f.dlg->SetActivePage(c.tab);
        CSessionPage& page = f.Page(c.session);

        f.dlg->OnTimer();
        ASSERT_FALSE(f.WaitForServerWords().empty()) << "the first tick starts a server never started";
        EXPECT_EQ(ButtonState(page), Buttons::Running);
        EXPECT_EQ(page.GetItemText(IDC_SESSION_NAME), "alpha");
        ASSERT_TRUE(f.WaitUntilEnded(c.session));
        const long ended = f.Record(c.session).GetProcess().pid;
        f.ForgetServerWords();

        f.dlg->OnTimer();
        EXPECT_FALSE(f.WaitForServerWords().empty()) << "started again";
        EXPECT_NE(f.Record(c.session).GetProcess().pid, 0);
        EXPECT_NE(f.Record(c.session).GetProcess().pid, ended);
        EXPECT_FALSE(probe::ReadProcStat(ended).has_value()) << "the ended server was reaped";
        EXPECT_EQ(ButtonState(page), Buttons::Running);
        EXPECT_EQ(f.dlg->GetActiveIndex(), c.tab) << "a restart never changes the tab";
        EXPECT_TRUE(f.boxes.Texts().isEmpty());
    }
}

// Stop stays stopped: it turns automatic restart off, on the page, in the record and in the file at once.
TEST(SupervisionTimer, StopTurnsAutomaticRestartOffSoNoTickStartsAgain) {
    TimerFixture f(Section(1, "SESSION_NAME=alpha\nAUTO_RESTART=1\n"));
    f.dlg->OnTimer();
    ASSERT_FALSE(f.WaitForServerWords().empty());
    const long first = f.session1.GetProcess().pid;
    f.ForgetServerWords();

    f.Page(1).GetDlgItemAs<QAbstractButton>(IDC_STOP)->click();
    EXPECT_EQ(f.Page(1).GetDlgItemAs<QAbstractButton>(IDC_AUTO_RESTART)->isChecked(), false);
    EXPECT_EQ(f.session1.m_nAutoRestart, 0);
    EXPECT_EQ(f.IniValue("SESSION1", "AUTO_RESTART"), "0");
    // The window keeps answering while the server ends; its buttons follow once it is gone.
    ASSERT_TRUE(probe::WaitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return ButtonState(f.Page(1)) == Buttons::Stopped;
    }));
    EXPECT_FALSE(probe::ReadProcStat(first).has_value());

    f.dlg->OnTimer();
    f.dlg->OnTimer();
    EXPECT_FALSE(f.session1.HasProcess());
    EXPECT_FALSE(std::filesystem::exists(f.ArgsPath())) << "nothing started again";
    EXPECT_EQ(ButtonState(f.Page(1)), Buttons::Stopped);
}

// A tick's error box names its session and comes once per cause; the status line and the tab icon carry it
// meanwhile. While a box waits, ticks go on and start the session once its cause is gone.
TEST(SupervisionTimer, TickBoxesNameTheSessionComeOncePerCauseAndRestartsGoOn) {
    TimerFixture f(Section(2, "AUTO_RESTART=1\n"));
    std::function<void()> whileOpen;
    CMessageBox::Recorder boxes([&](const CMessageBox::Box&) {
        if (auto hook = std::exchange(whileOpen, nullptr))
            hook();
    });

    for (int i = 0; i < 3; ++i)
        f.dlg->OnTimer();
    EXPECT_EQ(boxes.Texts(), QStringList{"Session 2: Please input a session name!"});
    EXPECT_EQ(f.Page(2).GetStatusIcon(), StatusIcon::Error);
    // The operator's own Start shows it again, as the page's box always has.
    f.Page(2).OnStart();
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts().back(), "Please input a session name!");

    // A new cause; while its box waits, the cause goes and a tick starts the server.
    f.Page(2).SetItemText(IDC_SESSION_NAME, "beta");
    f.session2.m_strAppFileName = "missing";
    whileOpen = [&] {
        f.dlg->OnTimer();
        EXPECT_EQ(boxes.Texts().size(), 3) << "no second box for the same session";
        f.session2.m_strAppFileName = ServerFixture::Server();
        f.dlg->OnTimer();
        EXPECT_TRUE(f.session2.HasProcess());
    };
    f.dlg->OnTimer();
    EXPECT_EQ(boxes.Texts().value(2),
              "Session 2: Can not open file: " + QString::fromStdString(f.dir.Path("missing")) + ".");
    EXPECT_EQ(boxes.Texts().size(), 3);
    EXPECT_TRUE(f.session2.HasProcess());
    EXPECT_EQ(f.Page(2).GetStatusIcon(), StatusIcon::Running);
}

// Without automatic restart a server that ends while its tab is hidden is reaped by the next tick all the
// same, and its page shows Start again when it is shown.
TEST(SupervisionTimer, HiddenPagesServerIsReapedAndItsPageCatchesUp) {
    probe::ScopedEnv exitAtOnce("SKIRMORA_EXIT_AFTER_MS", "0:0");
    TimerFixture f(Section(1, "SESSION_NAME=alpha\n"));
    f.Page(1).GetDlgItemAs<QAbstractButton>(IDC_START)->click();
    ASSERT_FALSE(f.WaitForServerWords().empty());
    ASSERT_TRUE(f.WaitUntilEnded(1));
    const long pid = f.session1.GetProcess().pid;

    f.dlg->SetActivePage(2);
    f.dlg->OnTimer();
    EXPECT_FALSE(probe::ReadProcStat(pid).has_value()) << "left a zombie";
    EXPECT_FALSE(f.session1.HasProcess());

    f.dlg->SetActivePage(0);
    EXPECT_EQ(ButtonState(f.Page(1)), Buttons::Stopped);
    EXPECT_FALSE(f.Page(2).IsCreated()) << "a page never shown gets no controls from a tick";
}

// Once Quit or the close box has begun to end the program, the timer stops and nothing more starts; here
// quitting begins under the error box of session 1, which session 2's would otherwise follow.
TEST(SupervisionTimer, NothingStartsOnceQuittingHasBegun) {
    const std::string failing = "SESSION_NAME=alpha\nAUTO_RESTART=1\nAPP_FILENAME=missing\n";
    for (bool viaCloseBox : {false, true}) {
        SCOPED_TRACE(viaCloseBox ? "close box" : "Quit");
        TimerFixture f("[SESSION1]\n" + failing + "[SESSION2]\n" + failing);
        CMessageBox::Recorder quitUnderTheBox([&](const CMessageBox::Box&) {
            if (viaCloseBox)
                f.dlg->close();
            else
                f.dlg->GetOkButton()->click();
        });
        f.dlg->OnTimer();
        EXPECT_EQ(quitUnderTheBox.Texts(),
                  QStringList{"Session 1: Can not open file: " + QString::fromStdString(f.dir.Path("missing")) + "."});
        EXPECT_FALSE(f.dlg->GetTimer().isActive());
        EXPECT_FALSE(f.dlg->isVisible());
        f.dlg->OnTimer();
        EXPECT_EQ(quitUnderTheBox.Texts().size(), 1) << "a tick after quitting";
    }
}

TEST(SupervisionTimer, AutomaticRestartClickedThenQuitLeavesTheFileAlone) {
    for (const char* stored : {"0", "1"}) {
        SCOPED_TRACE(std::string("AUTO_RESTART=") + stored);
        TimerFixture f(Section(1, std::string("SESSION_NAME=alpha\nAUTO_RESTART=") + stored + "\n"));
        const std::string before = ReadFile(f.IniPath());
        f.Page(1).GetDlgItemAs<QAbstractButton>(IDC_AUTO_RESTART)->click();
        EXPECT_EQ(f.session1.m_nAutoRestart, stored[0] == '0' ? 1 : 0);
        f.dlg->GetOkButton()->click();
        f.dlg.reset();
        EXPECT_EQ(ReadFile(f.IniPath()), before);
        EXPECT_EQ(f.IniValue("SESSION1", "AUTO_RESTART"), stored);
    }
}

} // namespace
