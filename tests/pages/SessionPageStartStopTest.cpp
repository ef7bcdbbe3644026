/*
 * Drives session 1's page through its Start, Stop and automatic-restart controls and checks what
 * each leaves behind: the recorded message boxes, the session's fields, the INI file, the
 * command-line box, the button state and any launched server process. Each test builds a
 * StartFixture, which writes the INI first, then creates the page, gives it session 1's settings
 * and waits until it is shown. Typing goes through SetItemText and clicks go through the button
 * widget, so the page's own handlers run. A pending stop is driven by calling ContinueStop on each
 * poll until the state leaves Stopping.
 */
#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "support/FileAccess.h"
#include "support/ServerFixture.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Session 1's page, shown on its own, over an INI file written first; error boxes are recorded.
struct StartFixture : ServerFixture {
    // Declared before page, so the recorder is built before the page and destroyed after it, and
    // it spans the page's whole life.
    CMessageBox::Recorder boxes;
    std::unique_ptr<CSessionPage> page;

    // The INI is written before the page is built, so the settings the page receives come from
    // that file. The exposure wait makes later focus and click checks act on a visible window.
    explicit StartFixture(const std::string& ini) {
        WriteIni(ini);
        page = std::make_unique<CSessionPage>(era1, era2);
        page->SetSettings(&session1);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // Clicks the widget itself, so the page's click handler runs just as it would for a mouse
    // press.
    void Click(int id) { page->GetDlgItemAs<QAbstractButton>(id)->click(); }
    // Sets the text directly, without key events, unlike QTest::keyClicks below.
    void Type(int id, const QString& text) { page->SetItemText(id, text); }
    QString Text(int id) const { return page->GetItemText(id); }
};

// Puts the section header in front, so Section1("A=1\n") gives "[SESSION1]\nA=1\n".
std::string Section1(const std::string& lines) {
    return "[SESSION1]\n" + lines;
}

TEST(SessionPageStart, MissingProgramIsReportedAfterTheSettingsAreSavedAndShown) {
    StartFixture f(Section1("APP_FILENAME=missing.exe\n"));
    // Has leading, inner and trailing blanks, all of which are expected to go, leaving "myserver".
    f.Type(IDC_SESSION_NAME, "  my  server ");
    f.Click(IDC_START);

    // The box says where the file was looked for.
    EXPECT_EQ(f.boxes.Texts(),
              QStringList{"Can not open file: " + QString::fromStdString(f.dir.Path("missing.exe")) + "."});
    EXPECT_EQ(f.boxes.Boxes().front().caption, "Galdrun Skirmora Dedicated Server Management Error Message");
    // The name is stored, saved and shown without its blanks.
    EXPECT_EQ(f.session1.m_strSessionName, "myserver");
    EXPECT_EQ(f.Text(IDC_SESSION_NAME), "myserver");
    EXPECT_EQ(f.IniValue("SESSION1", "SESSION_NAME"), "myserver");
    // The command line is still built and shown, even though the program cannot be opened.
    EXPECT_TRUE(f.Text(IDC_COMMAND_LINE).startsWith("missing.exe "));
    EXPECT_TRUE(f.Text(IDC_COMMAND_LINE).contains(" /gamename myserver "));
    EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
    EXPECT_FALSE(f.session1.HasProcess());
}

// A password file that cannot be used keeps the session from starting, until the operator types the password
// again: Start then writes the file anew, privately.
TEST(SessionPageStart, UnreadablePasswordFileIsReplacedOnlyByATypedPassword) {
    StartFixture f(Section1("SESSION_NAME=alpha\nAPP_FILENAME=" + ServerFixture::Server() + "\n"));
    const std::string secret = f.dir.Path("tarnwick.secret");
    WriteFile(secret, "[SESSION1]\nPASSWORD=s3cret\n");
    // Other users may read the secret file, so the session is expected to refuse to use it.
    ASSERT_TRUE(probe::LetOthersRead(secret));
    // Reloads so the session reads the secret file written after the fixture was built.
    f.session1.LoadSettings();

    f.Click(IDC_START);
    ASSERT_EQ(f.boxes.Texts().size(), 1);
    EXPECT_TRUE(f.boxes.Texts().front().contains("The session is not started without its password"));
    EXPECT_FALSE(f.session1.HasProcess());
    EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);

    // Real key clicks go through the password box's own editing, not through SetItemText.
    QTest::keyClicks(f.page->GetDlgItem(IDC_PASSWORD), "n3w");
    f.Click(IDC_START);
    ASSERT_TRUE(f.session1.HasProcess());
    // The typed password must be among the words the server was started with.
    const std::vector<std::string> words = f.WaitForServerWords();
    EXPECT_NE(std::find(words.begin(), words.end(), "n3w"), words.end());
    EXPECT_TRUE(probe::OnlyOwnerMayUse(secret));
    EXPECT_EQ(ReadFile(secret), "[SESSION1]\nPASSWORD=n3w\n");
    // Ends the server so it does not outlive the test.
    f.session1.StopApp();
}

TEST(SessionPageStart, EmptyNameIsRefusedAndNothingElseHappens) {
    // An empty name, and one that is all blanks and becomes empty once its blanks are stripped.
    for (const char* typed : {"", "     "}) {
        SCOPED_TRACE(std::string("name \"") + typed + "\"");
        StartFixture f(Section1("SESSION_NAME=old\nAPP_FILENAME=" + ServerFixture::Server() + "\n"));
        const std::string iniBefore = ReadFile(f.IniPath());
        f.page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.page.get()));
        // Focus starts on Start, so the check below shows that the page moved it to the name box.
        f.page->GetDlgItem(IDC_START)->setFocus();

        f.Type(IDC_SESSION_NAME, typed);
        // LAN is checked so the test can show that a refused name copies no control into the
        // settings.
        f.page->CheckDlgButton(IDC_LAN, true);
        f.Click(IDC_START);

        EXPECT_EQ(f.boxes.Texts(), QStringList{"Please input a session name!"});
        EXPECT_EQ(QApplication::focusWidget(), f.page->GetDlgItem(IDC_SESSION_NAME));
        EXPECT_EQ(f.session1.m_strSessionName, "old");
        // The INI said nothing about LAN, so the 0 here is the value the settings had before the
        // click.
        EXPECT_EQ(f.session1.m_nLan, 0) << "no control is copied";
        EXPECT_EQ(ReadFile(f.IniPath()), iniBefore);
        EXPECT_EQ(f.Text(IDC_COMMAND_LINE), "");
        EXPECT_FALSE(f.session1.HasProcess());
        // Nothing is written at ArgsPath either.
        EXPECT_FALSE(std::filesystem::exists(f.ArgsPath()));
        EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
    }
}

// A blank would split the password into further words on the server's command line.
TEST(SessionPageStart, PasswordWithABlankIsRefusedWithFocusOnIt) {
    StartFixture f(Section1("SESSION_NAME=alpha\nAPP_FILENAME=" + ServerFixture::Server() + "\n"));
    const std::string iniBefore = ReadFile(f.IniPath());
    f.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.page.get()));
    f.page->GetDlgItem(IDC_START)->setFocus();

    // A password whose later words would read as further switches.
    f.Type(IDC_PASSWORD, "x /heroes /lan");
    f.Click(IDC_START);

    EXPECT_EQ(f.boxes.Texts(), QStringList{"Please input a password without blanks!"});
    EXPECT_EQ(QApplication::focusWidget(), f.page->GetDlgItem(IDC_PASSWORD));
    EXPECT_EQ(ReadFile(f.IniPath()), iniBefore);
    EXPECT_FALSE(f.session1.HasProcess());
    EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
}

// The file is there but the system will not run it: the operator learns why.
TEST(SessionPageStart, ProgramThatCannotRunGivesTheSystemsReason) {
    // Each case names itself for the trace, gives the mode for the copied program, and may give a
    // working directory, which is left out of the INI when empty. It also gives the line expected
    // after the "Can not start file" message.
    struct Case {
        const char* what;
        std::filesystem::perms perms;
        std::string workingDir;
        std::string reason;
    };
    const std::vector<Case> cases = {
        // Even root needs one execute bit to run a file.
        {"no execute permission", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, "",
         "Permission denied"},
        {"missing working directory", std::filesystem::perms::owner_all, "/nonexistent-tarnwick-dir",
         "Working directory \"/nonexistent-tarnwick-dir\": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own scratch directory as the current directory, so each copy named
        // server is fresh.
        ScratchDir scratch{ScratchDir::AsCurrentDir};
        const std::string program = (scratch.Path() / "server").string();
        std::filesystem::copy_file(ServerFixture::Server(), program);
        // The copy keeps the server's contents and gets only the case's permission bits.
        std::filesystem::permissions(program, c.perms);
        std::string ini = "SESSION_NAME=alpha\nAPP_FILENAME=" + program + "\n";
        if (!c.workingDir.empty())
            ini += "APP_WORKING_DIR=" + c.workingDir + "\n";
        StartFixture f(Section1(ini));
        f.Click(IDC_START);

        EXPECT_EQ(f.boxes.Texts(),
                  QStringList{QString::fromStdString("Can not start file: " + program + ".\n" + c.reason)});
        EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
        EXPECT_FALSE(f.session1.HasProcess());
        // The name is saved even though the launch then fails.
        EXPECT_EQ(f.IniValue("SESSION1", "SESSION_NAME"), "alpha") << "saved before the launch was tried";
    }
}

// Start pressed from the keyboard disables itself; the keyboard goes on to Stop, the next action, and from
// Stop back to Start, instead of landing in a text box where the next key would overwrite its text.
TEST(SessionPageStart, FocusMovesToTheNextActionAfterStartAndStop) {
    StartFixture f(Section1("SESSION_NAME=alpha\nAPP_FILENAME=" + ServerFixture::Server() + "\n"));
    f.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.page.get()));
    QWidget* start = f.page->GetDlgItem(IDC_START);
    QWidget* stop = f.page->GetDlgItem(IDC_STOP);
    start->setFocus();
    // Space presses the focused button from the keyboard.
    QTest::keyClick(start, Qt::Key_Space);
    ASSERT_EQ(ButtonState(*f.page), Buttons::Running);
    EXPECT_EQ(QApplication::focusWidget(), stop);
    QTest::keyClick(stop, Qt::Key_Space);
    // Stop may only ask the server to end, so ContinueStop is called on each poll until the state
    // is no longer Stopping.
    ASSERT_TRUE(probe::WaitUntil([&] {
        f.page->GetSession().ContinueStop();
        return f.page->GetSession().GetState() != SessionState::Stopping;
    }));
    ASSERT_EQ(ButtonState(*f.page), Buttons::Stopped);
    EXPECT_EQ(QApplication::focusWidget(), start);
}

TEST(SessionPageStart, StartLaunchesWithTheControlsWordsAndStopEndsIt) {
    // MAPS gives the map word "cal1l" that appears near the end of the expected words.
    StartFixture f(Section1("SESSION_NAME=alpha\nMAPS=cal1l\nAPP_FILENAME=" + ServerFixture::Server() + "\n"));
    f.Type(IDC_PASSWORD, "secret");
    f.page->CheckDlgButton(IDC_LAN, true);
    f.Click(IDC_HEROES_ON);
    f.Click(IDC_START);

    const std::string cwd = std::filesystem::current_path().string();
    // The exact words the server receives, in order, with the current directory last. Values the
    // INI does not set, such as the player limit and the bots, still appear with fixed numbers.
    const std::vector<std::string> expected = {
        ServerFixture::Server(),
        "/win",
        "/norender",
        "/autonet",
        "dedicated",
        "/resolution",
        "320",
        "240",
        "/nosound",
        "/gamename",
        "alpha",
        "/password",
        "secret",
        "/playerlimit",
        "8",
        "/playercount",
        "2",
        "/bots",
        "16",
        "/heroes",
        "/difficulty",
        "2",
        "/throttle",
        "128",
        "/lan",
        "/spawn",
        "0",
        "cal1l",
        "200",
        "200",
        cwd,
    };
    EXPECT_EQ(f.WaitForServerWords(), expected);
    EXPECT_TRUE(f.boxes.Texts().isEmpty());
    EXPECT_EQ(ButtonState(*f.page), Buttons::Running);
    const long pid = f.session1.GetProcess().pid;
    ASSERT_NE(pid, 0);

    // Only the server sees the password: the box masks it and the file never holds it.
    const QString shown = f.Text(IDC_COMMAND_LINE);
    // In the shown line the working directory comes right after the program, although the server
    // receives it as its last word.
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(ServerFixture::Server() + " " + cwd + " /win ")));
    EXPECT_TRUE(shown.contains(" /password ******** ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("secret"));
    const std::string ini = ReadFile(f.IniPath());
    // The typed password is sent to the server but is not written into the INI.
    EXPECT_EQ(ini.find("secret"), std::string::npos);
    EXPECT_EQ(f.IniValue("SESSION1", "LAN"), "1");
    EXPECT_EQ(f.IniValue("SESSION1", "HEROES"), "1");

    // Stop asks the server to end: neither button is offered until it is gone.
    f.Click(IDC_STOP);
    // Checked only while the stop is still pending, since a server that ends at once goes straight
    // to Stopped.
    if (f.page->GetSession().GetState() == SessionState::Stopping) {
        EXPECT_FALSE(f.page->IsDlgItemEnabled(IDC_START));
        EXPECT_FALSE(f.page->IsDlgItemEnabled(IDC_STOP));
    }
    ASSERT_TRUE(probe::WaitUntil([&] {
        f.page->GetSession().ContinueStop();
        return f.page->GetSession().GetState() != SessionState::Stopping;
    }));
    EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
    EXPECT_FALSE(f.session1.HasProcess());
    // No process status can be read for the pid, so the server ended and was reaped.
    EXPECT_FALSE(probe::ReadProcStat(pid).has_value()) << "ended and reaped";
    EXPECT_EQ(ReadFile(f.IniPath()), ini) << "Stop saves nothing but AUTO_RESTART, already 0";
    // Stopping leaves the last command line on show.
    EXPECT_EQ(f.Text(IDC_COMMAND_LINE), shown);
}

// After a tick has found the server ended and forgotten it, Stop still brings the buttons back.
TEST(SessionPageStart, StopWithNothingRecordedShowsStopped) {
    // There is no APP_FILENAME here and nothing is launched.
    StartFixture f(Section1("SESSION_NAME=alpha\n"));
    // Marks the page as running although no process is recorded.
    f.page->SetRunningState(true);
    f.Click(IDC_STOP);
    EXPECT_EQ(ButtonState(*f.page), Buttons::Stopped);
    EXPECT_TRUE(f.boxes.Texts().isEmpty());
}

TEST(SessionPageStart, AutomaticRestartTakesEffectInMemoryOnly) {
    // AUTO_RESTART starts at 0 in the file.
    StartFixture f(Section1("SESSION_NAME=alpha\nAUTO_RESTART=0\n"));
    const std::string iniBefore = ReadFile(f.IniPath());
    f.Click(IDC_AUTO_RESTART);
    EXPECT_EQ(f.session1.m_nAutoRestart, 1);
    f.Click(IDC_AUTO_RESTART);
    EXPECT_EQ(f.session1.m_nAutoRestart, 0);
    // The third click leaves the value at 1, yet the file must still match its first contents.
    f.Click(IDC_AUTO_RESTART);
    EXPECT_EQ(ReadFile(f.IniPath()), iniBefore);
}

} // namespace
