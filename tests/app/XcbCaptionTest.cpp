#include "app/TarnwickApp.h"
#include "app/TarnwickDlg.h"
#include "res/Resource.h"

#include "support/GuiTestSupport.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The title an X11 window manager shows: the window's _NET_WM_NAME, read back from the X server.
QString NetWmName(QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), "_NET_WM_NAME"});
    if (!xprop.waitForFinished(10000))
        return "xprop did not answer";
    // _NET_WM_NAME(UTF8_STRING) = "title"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = out.indexOf('"');
    return quote < 0 ? out : out.mid(quote + 1).chopped(1);
}

// Qt's X11 platform appends the application's display name to every title unless told otherwise; the
// program's captions are its string table's texts exactly. Runs under Xvfb (ctest's app_xcb).
TEST(XcbCaptions, TitlesAreTheCaptionsExactly) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X11 platform; ctest runs this under Xvfb as app_xcb";
    CTarnwickApp app; // sets up the application as the program does
    SessionFixture f;
    CTarnwickDlg dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(NetWmName(&dlg), "Galdrun Skirmora Dedicated Server Management (PC)");

    bool seen = false;
    WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
              [&](QWidget* box) {
                  seen = true;
                  EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
                  EXPECT_EQ(NetWmName(box), "Galdrun Skirmora Dedicated Server Management Error Message");
                  qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
              });
    dlg.GetSessionPage1().ShowErrorMessage("Please input a session name!");
    EXPECT_TRUE(seen);

    seen = false;
    WhenModal([](QWidget* w) { return w->objectName() == "aboutBox"; },
              [&](QWidget* about) {
                  seen = true;
                  EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
                  EXPECT_EQ(NetWmName(about), "About Tarnwick");
                  about->close();
              });
    dlg.OnSysCommand(IDM_ABOUTBOX);
    EXPECT_TRUE(seen);
}

} // namespace
