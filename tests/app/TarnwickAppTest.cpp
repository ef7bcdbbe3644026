/*
 * Tests two things about CTarnwickApp: how it derives its name from an executable path, and how it
 * reacts to termination signals. The signal test drives CTarnwickDlg through RunModal and uses
 * WhenModal hooks to raise each signal, either with only the dialog open or from inside an error
 * box stacked on it.
 */
#include "app/TarnwickApp.h"
#include "app/TarnwickDlg.h"

#include "support/GuiTestSupport.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TarnwickApp, AppNameIsTheExecutablesBaseNameWithoutExtension) {
    // Only the last extension is stripped, so "my.server.bin" gives "my.server". An empty path or
    // a trailing slash falls back to "tarnwick".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/tarnwick", "tarnwick"},
        {"./Tarnwick.exe", "Tarnwick"},
        {"build/my.server.bin", "my.server"},
        {"tarnwick", "tarnwick"},
        {"", "tarnwick"},
        {"/opt/tools/", "tarnwick"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(CTarnwickApp::AppNameFromPath(path), name) << path;
}

// A terminal's Ctrl+C, a kill, or the end of the login session closes the sheet as Quit does,
// also while an error box is waiting for the operator.
TEST(TarnwickApp, TerminationSignalsCloseTheSheetLikeQuit) {
    // One application object serves all six signal and box combinations; each pass builds a fresh
    // fixture and dialog.
    CTarnwickApp app;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool withBox : {false, true}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << (withBox ? " over an error box" : ""));
            SessionFixture f;
            CTarnwickDlg dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf");
            bool quitClicked = false;
            QObject::connect(dlg.GetOkButton(), &QPushButton::clicked, [&] { quitClicked = true; });
            if (withBox) {
                // These hooks chain: the dialog's loop opens the error box, and the box's own
                // nested loop then raises the signal.
                WhenModal([&](QWidget* w) { return w == &dlg; },
                          [&](QWidget*) { dlg.GetSessionPage1().ShowErrorMessage("Please input a session name!"); });
                WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                          [signal](QWidget*) { std::raise(signal); });
            } else {
                WhenModal([&](QWidget* w) { return w == &dlg; }, [signal](QWidget*) { std::raise(signal); });
            }
            app.RunModal(dlg);
            EXPECT_TRUE(quitClicked);
            EXPECT_FALSE(dlg.isVisible());
            // No modal widget remains, so the error box closed along with the sheet.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

} // namespace
