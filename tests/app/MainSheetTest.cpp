/*
 * Tests the main sheet by driving it as an operator would. Each test builds the dialog over a
 * SessionFixture's two sessions, two eras and a help file name, then shows it. It sends clicks,
 * keys and context-menu events and checks the caption, the layout, which pages get created, that
 * nothing is saved, the handling of a settings file that is too large, Enter and Escape, the
 * window menu, keyboard-only use, and fitting the screen. Several checks depend on CPropertySheet
 * showing a page only once it is activated, and on it giving Enter to the focused button.
 */
#include "app/TarnwickDlg.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/TextView.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The dialog is built after SessionFixture has written its files. It is held in a unique_ptr so
// that a test can destroy it before reading the INI file back.
struct SheetFixture : SessionFixture {
    std::unique_ptr<CTarnwickDlg> dlg;

    SheetFixture() { dlg = std::make_unique<CTarnwickDlg>(session1, session2, era1, era2, "help.rtf"); }
    // Waits until the window is exposed, because showEvent is where the sheet fits itself to the
    // screen and activates its start page; until then no page exists.
    CTarnwickDlg& Show() {
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return *dlg;
    }
};

// Push buttons of the sheet itself, outside its pages.
QList<QPushButton*> SheetButtons(CTarnwickDlg& dlg) {
    // Only the sheet's own row counts here: buttons inside the tab widget belong to pages, and
    // hidden buttons are skipped. One button left therefore means the sheet shows only its Quit
    // button.
    QList<QPushButton*> buttons;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (!dlg.GetTabControl()->isAncestorOf(b) && b->isVisible())
            buttons << b;
    return buttons;
}

TEST(MainSheet, CaptionTabsAndOneQuitButton) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    EXPECT_EQ(dlg.windowTitle(), "Galdrun Skirmora Dedicated Server Management (PC)");
    QTabWidget* tabs = dlg.GetTabControl();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Session 1");
    EXPECT_EQ(tabs->tabText(1), "Session 2");
    EXPECT_EQ(tabs->tabText(2), "Help Page");
    EXPECT_EQ(dlg.GetActiveIndex(), 0);
    EXPECT_FALSE(dlg.windowIcon().isNull());

    const QList<QPushButton*> buttons = SheetButtons(dlg);
    ASSERT_EQ(buttons.size(), 1);
    QPushButton* quit = buttons.front();
    EXPECT_EQ(quit->text(), "Quit");
    // Both rects are mapped into the dialog's coordinates, since Quit and the tabs have different
    // parents.
    const QRect quitRect(quit->mapTo(&dlg, QPoint(0, 0)), quit->size());
    const QRect tabsRect(tabs->mapTo(&dlg, QPoint(0, 0)), tabs->size());
    EXPECT_GE(quitRect.top(), tabsRect.bottom()) << "below the tabs";
    EXPECT_GT(quitRect.left(), dlg.width() / 2) << "at the right";

    auto* banner = dlg.findChild<QLabel*>("m_wndBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->pixmap().size(), QSize(612, 78));
    // The banner sits at the dialog's corner because the outer layout and the header layout both
    // have zero margins; only the tab body keeps the style's margin.
    EXPECT_EQ(banner->mapTo(&dlg, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_LE(banner->height(), tabsRect.top()) << "above the tabs";
}

// showEvent calls EnsureCreated only on the start page. Once m_nActive is set, changing the tab
// fires OnCurrentChanged, which creates session 2's page at that moment.
TEST(MainSheet, SessionTwoIsCreatedOnlyWhenItsTabIsShown) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    EXPECT_TRUE(dlg.GetSessionPage1().IsCreated());
    EXPECT_FALSE(dlg.GetSessionPage2().IsCreated());
    EXPECT_EQ(dlg.GetSessionPage1().GetSettings(), &f.session1);
    EXPECT_EQ(dlg.GetSessionPage2().GetSettings(), &f.session2);

    // The index is set through the tab bar, as a click on the tab would set it, so currentChanged
    // reaches the sheet.
    dlg.GetTabControl()->tabBar()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.GetSessionPage2().IsCreated());
    EXPECT_TRUE(dlg.GetSessionPage2().isVisible());
    // It sits where session 1's page sat, below the banner.
    EXPECT_EQ(dlg.GetSessionPage2().mapTo(&dlg, QPoint(0, 0)), dlg.GetSessionPage1().mapTo(&dlg, QPoint(0, 0)));
}

// Each pass edits a field and a check box, then switches tabs, which calls OnKillActive on session
// 1. Resetting the dialog before the read-back also catches a write made by its destructor.
TEST(MainSheet, QuitAndTheCloseBoxSaveNothing) {
    for (bool viaQuit : {true, false}) {
        SCOPED_TRACE(viaQuit ? "Quit" : "close box");
        SheetFixture f;
        const std::string before = ReadFile(f.IniPath());
        // The file is known to be non-empty before the dialog runs, so an unchanged result is a
        // real comparison.
        ASSERT_FALSE(before.empty()) << "loading writes the check period";
        CTarnwickDlg& dlg = f.Show();
        dlg.GetSessionPage1().SetItemText(IDC_SESSION_NAME, "Edited");
        dlg.GetSessionPage1().CheckDlgButton(IDC_LAN, true);
        dlg.GetTabControl()->setCurrentIndex(1);
        if (viaQuit)
            SheetButtons(dlg).front()->click();
        else
            dlg.close();
        EXPECT_FALSE(dlg.isVisible());
        f.dlg.reset();
        EXPECT_EQ(ReadFile(f.IniPath()), before);
    }
}

// A settings file over the size bound (sparse, so it costs no disk): the window runs with the defaults, says once
// where the file is, and a Start leaves the file as it was. A file at the bound is read as usual.
TEST(MainSheet, IniFileTooLargeToReadIsReportedOnceAndLeftAlone) {
    const std::string head = "[SESSION1]\r\nSESSION_NAME=Kept\r\n";
    // The first size is exactly 4 MiB (4 << 20 = 4194304 bytes), which is read as usual. The
    // second is 4194305 bytes, one over the bound, and is refused.
    for (const std::uintmax_t size : {std::uintmax_t{4} << 20, (std::uintmax_t{4} << 20) + 1}) {
        const bool tooLarge = size > (std::uintmax_t{4} << 20);
        SCOPED_TRACE(size);
        SessionFixture f;
        WriteFile(f.IniPath(), head);
        // Growing the file pads it with zero bytes after the head, so the first bytes still hold
        // the head; the start of the file is compared against it at the end.
        std::filesystem::resize_file(f.IniPath(), size);
        CMessageBox::Recorder boxes;
        CTarnwickDlg dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf");
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Gives events queued by showing several passes to run before the message boxes are
        // counted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(f.session1.m_strSessionName, tooLarge ? "" : "Kept");
        if (!tooLarge) {
            EXPECT_EQ(boxes.Texts(), QStringList());
            continue;
        }
        // Exactly one box: the error caption, with the resource text and the file's path on the
        // next line.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, LoadResourceString(IDS_ERROR_CAPTION));
        EXPECT_EQ(boxes.Boxes()[0].text.toStdString(),
                  LoadResourceString(IDS_INI_TOO_LARGE).toStdString() + "\n" + f.IniPath().string());

        dlg.GetSessionPage1().SetItemText(IDC_SESSION_NAME, "New");
        // Start then raises a second box for the missing program file, and the oversized file
        // keeps both its size and its first bytes.
        dlg.GetSessionPage1().GetDlgItemAs<QPushButton>(IDC_START)->click();
        EXPECT_EQ(boxes.Boxes().size(), 2u) << "the default program file is missing";
        EXPECT_EQ(std::filesystem::file_size(f.IniPath()), size);
        std::string start(head.size(), '\0');
        std::ifstream(f.IniPath(), std::ios::binary).read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, head);
    }
}

// CPropertySheet passes Escape on to QDialog::keyPressEvent, whose default handling rejects the
// dialog. This checks that the sheet stays open anyway.
TEST(MainSheet, EscapeDoesNotEndTheSheet) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
}

// No button is the sheet's default: Enter in a text box must not add a map or quit.
TEST(MainSheet, EnterPressesOnlyTheFocusedButton) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Records the object name of every push button that emits clicked, so any press, intended or
    // not, shows up in the list.
    QStringList clicked;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, [&clicked, b] { clicked << b->objectName(); });

    QWidget* name = dlg.GetSessionPage1().GetDlgItem(IDC_SESSION_NAME);
    name->setFocus();
    // The line edit is not a push button, so the sheet's Enter handling clicks nothing. The sheet
    // accepts the key and stays open.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(clicked.isEmpty()) << clicked.join(',').toStdString();
    EXPECT_TRUE(dlg.isVisible());

    QWidget* add = dlg.GetSessionPage1().GetDlgItem(IDC_ADD);
    add->setFocus();
    // With Add focused, the sheet clicks it. Because the list must equal one name exactly, this
    // also shows that Add was clicked only once.
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(clicked, QStringList{"btnAdd"});
    EXPECT_TRUE(dlg.isVisible());
}

TEST(MainSheet, WindowMenuOffersTheAboutBox) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    // The caller owns the menu the sheet returns; the unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> menu(dlg.CreateSystemMenu(&dlg));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "About Tarnwick...");

    bool seen = false;
    // The checks run while the about box's modal loop is active; the box is found by its object
    // name. Clicking OK at the end closes the box, so trigger returns and seen can be tested.
    WhenModal([](QWidget* w) { return w->objectName() == "aboutBox"; },
              [&](QWidget* about) {
                  seen = true;
                  EXPECT_EQ(about->windowTitle(), "About Tarnwick");
                  QStringList texts;
                  for (QLabel* label : about->findChildren<QLabel*>())
                      texts << label->text();
                  EXPECT_TRUE(texts.contains("Tarnwick Version 1.0"));
                  EXPECT_TRUE(texts.contains("Copyright (C) 2026"));
                  // Where a start from the desktop's menu keeps its files, whole, to be read and copied.
                  EXPECT_TRUE(texts.contains("Working folder:"));
                  auto* folder = about->findChild<CTextView*>("txtWorkingFolder");
                  ASSERT_NE(folder, nullptr);
                  // Both comparisons together show that the program runs with the fixture's
                  // scratch directory as its working folder.
                  EXPECT_EQ(folder->text().toStdString(), std::filesystem::current_path().string());
                  EXPECT_EQ(folder->text().toStdString(), f.dir.Path().string());
                  auto* icon = about->findChild<QLabel*>("iconAbout");
                  ASSERT_NE(icon, nullptr);
                  EXPECT_FALSE(icon->pixmap().isNull());
                  auto* ok = about->findChild<QPushButton*>("btnOk");
                  ASSERT_NE(ok, nullptr);
                  EXPECT_EQ(ok->text(), "OK");
                  ok->click();
              });
    menu->actions().front()->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dlg.isVisible());
}

// The banner and the tab bar open the popup named systemMenu; the page itself opens nothing. Each
// popup is closed, so the next target's check starts with no popup open.
TEST(MainSheet, RightClickOnBannerOrTabRowOpensTheWindowMenu) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    QWidget* banner = dlg.findChild<QLabel*>("m_wndBanner");
    QWidget* page = &dlg.GetSessionPage1();
    for (QWidget* target : {banner, static_cast<QWidget*>(dlg.GetTabControl()->tabBar()), page}) {
        SCOPED_TRACE(target->metaObject()->className());
        const QPoint pos(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        QWidget* popup = QApplication::activePopupWidget();
        if (target == page) {
            EXPECT_EQ(popup, nullptr);
        } else {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->objectName(), "systemMenu");
            popup->close();
        }
    }
}

// Tab in the page's order, arrows in lists and option groups, Space and Enter on buttons, on the page in
// its sheet (which gives Enter to the focused button).
TEST(MainSheet, KeyboardAloneBuildsARotation) {
    // The test builds its own dialog and makes it active, so that key clicks reach whichever
    // widget has the focus.
    SessionFixture f;
    CTarnwickDlg dlg(f.session1, f.session2, f.era1, f.era2, "help.rtf");
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    CSessionPage& page = dlg.GetSessionPage1();
    auto* available = page.GetDlgItemAs<QListWidget>(IDC_AVAILABLE_MAPS);
    auto* selected = page.GetDlgItemAs<QListWidget>(IDC_SELECTED_MAPS);
    // Each key goes to the widget that has the focus at that moment, so the sequence follows the
    // focus as Tab moves it.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    };
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    auto highlighted = [](QListWidget* list) {
        const QList<QListWidgetItem*> items = list->selectedItems();
        // Gives the row when exactly one item is selected, and -1 when none or several are.
        return items.size() == 1 ? list->row(items.front()) : -1;
    };
    auto detailsShown = [&page] { return !page.GetDlgItem(IDC_SEL_SIDE1_TICKETS)->isHidden(); };

    page.GetDlgItem(IDC_ERA1)->setFocus();
    // Right arrow in the era option group checks era 2, and the available list is refilled from
    // era 2's entries; Left then goes back to era 1.
    key(Qt::Key_Right);
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_ERA2));
    EXPECT_EQ(page.GetEra(), MapEra::Era2);
    EXPECT_EQ(available->item(0)->text(), QString::fromStdString(f.era2.GetEntry(0).m_strName));
    key(Qt::Key_Left);
    EXPECT_EQ(page.GetEra(), MapEra::Era1);
    EXPECT_EQ(available->item(0)->text(), QString::fromStdString(f.era1.GetEntry(0).m_strName));

    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "m_lstAvailableMaps");
    // Space highlights the row the focus stands on, which is not yet highlighted.
    key(Qt::Key_Space);
    ASSERT_EQ(highlighted(available), 0);
    EXPECT_EQ(page.GetItemText(IDC_AVAIL_SIDE1_LABEL), "league:");
    EXPECT_FALSE(page.GetDlgItem(IDC_AVAIL_SIDE1_LABEL)->isHidden());
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(highlighted(available), 3);
    EXPECT_EQ(page.GetItemText(IDC_AVAIL_SIDE1_LABEL), "dominion:");
    EXPECT_EQ(page.GetItemText(IDC_AVAIL_SIDE1_TICKETS), "250");

    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "btnAdd");
    // Both presses go to Add: Return through the sheet's Enter handling, Space through the
    // button's own. The second selected entry is the highlighted map in row 3.
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    ASSERT_EQ(selected->count(), 2);
    EXPECT_EQ(selected->item(1)->text(), available->item(3)->text());

    for (const char* next : {"btnAddAll", "btnDelete", "btnDeleteAll", "chkRandomOrder"}) {
        key(Qt::Key_Tab);
        ASSERT_EQ(focused(), next);
    }
    key(Qt::Key_Space);
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_RANDOM_ORDER));

    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "m_lstSelectedMaps");
    // End highlights the last selected row (1), which shows the details fields. Tab from the list
    // then leads into those fields.
    key(Qt::Key_End);
    EXPECT_EQ(highlighted(selected), 1);
    EXPECT_TRUE(detailsShown());
    key(Qt::Key_Up);
    EXPECT_EQ(highlighted(selected), 0);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "m_edtSelSide1Tickets");

    // Shift+Tab walks back through the same order as far as Delete.
    for (const char* previous : {"m_lstSelectedMaps", "chkRandomOrder", "btnDeleteAll", "btnDelete"}) {
        key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(focused(), previous);
    }
    // Enter on the focused Delete removes one entry, and the sheet stays open. Tab to Delete All
    // and Space then empty the list, which hides the details.
    key(Qt::Key_Return);
    EXPECT_EQ(selected->count(), 1);
    EXPECT_TRUE(dlg.isVisible()) << "Enter pressed Delete, not the sheet's button";
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    EXPECT_EQ(selected->count(), 0);
    EXPECT_FALSE(detailsShown());
}

// Run on screens of several sizes (see tests/CMakeLists): the sheet fits the screen's available area. Where
// its pages fit, it opens at its natural size without scroll bars; where not, the page area scrolls and the
// banner, the tabs and Quit stay in view. It opens no larger than that, but may be maximised.
TEST(MainSheet, FitsTheScreen) {
    // The bounds follow FitToScreen. The height is never above natural, and the width grows by the
    // scroll bar only when the height is cut. For example, natural 640x800 on a 1024x700 area with
    // a 16 px bar and 8x40 of frame gives room 1016x660, so the sheet opens at 656x660.
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    const QRect available = dlg.screen()->availableGeometry();
    const QSize natural = dlg.sizeHint();
    EXPECT_TRUE(available.contains(dlg.frameGeometry()))
        << "frame " << dlg.frameGeometry().width() << "x" << dlg.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    const int scrollBar = dlg.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &dlg);
    EXPECT_LE(dlg.width(), natural.width() + scrollBar);
    EXPECT_LE(dlg.height(), natural.height());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* area = qobject_cast<QScrollArea*>(dlg.GetSessionPage1().parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    // The height comparison is strict, so a sheet exactly as tall as the area counts as not
    // fitting whole.
    const bool fitsWhole = natural.width() <= available.width() && natural.height() < available.height();
    // In the run configured with a large screen, the assertion guards against that screen being
    // too small for the test's purpose.
    if (qEnvironmentVariable("TARNWICK_TEST_LARGE_SCREEN") == "1") {
        ASSERT_TRUE(fitsWhole) << "the large screen holds the whole sheet";
    }
    if (fitsWhole) {
        EXPECT_EQ(dlg.size(), natural);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        // When nothing scrolls, the page is exactly the size of the viewport.
        EXPECT_EQ(area->viewport()->size(), dlg.GetSessionPage1().size());
        return;
    }
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Up and down only, where the screen is wide enough for the pages.
    if (natural.width() + scrollBar <= available.width() - 20) {
        // Sideways scrolling is checked only where the screen has 20 px to spare beyond the
        // widened sheet.
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    }
    // The banner, the tab bar and the OK button must each lie wholly inside the dialog, even when
    // the pages scroll.
    const QRect inside = dlg.rect();
    for (QWidget* kept : {static_cast<QWidget*>(dlg.findChild<QLabel*>("m_wndBanner")),
                          static_cast<QWidget*>(dlg.GetTabControl()->tabBar()),
                          static_cast<QWidget*>(dlg.GetOkButton())}) {
        EXPECT_TRUE(inside.contains(QRect(kept->mapTo(&dlg, QPoint(0, 0)), kept->size())))
            << kept->objectName().toStdString();
    }

    // The command line box at the bottom of the page is brought into view by scrolling.
    QWidget* commandLine = dlg.GetSessionPage1().GetDlgItem(IDC_COMMAND_LINE);
    // Scrolls the area until the command line is visible, then compares its rect in viewport
    // coordinates with the viewport.
    area->ensureWidgetVisible(commandLine);
    const QRect shown(commandLine->mapTo(area->viewport(), QPoint(0, 0)), commandLine->size());
    const QRect viewport = area->viewport()->rect();
    EXPECT_TRUE(shown.top() >= viewport.top() && shown.bottom() <= viewport.bottom() && shown.intersects(viewport));
}

// Run on the same screens as FitsTheScreen. Maximised, the page area fills the window: the page takes the whole
// width, the command line and the status line stretch to its right margin, and a status of several lines shows
// whole once scrolled to the bottom. Quit stays in the window's bottom right corner.
TEST(MainSheet, MaximisedSheetGivesThePageTheRoom) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    CSessionPage& page = dlg.GetSessionPage1();
    QWidget* commandLine = page.GetDlgItem(IDC_COMMAND_LINE);
    QWidget* status = page.GetDlgItem(IDC_SERVER_STATUS);
    // Right margins are measured at natural size, so they can be compared with the same margins
    // after maximising.
    const int commandLineMargin = page.width() - commandLine->geometry().right();
    const int statusMargin = page.width() - status->geometry().right();

    dlg.showMaximized();
    const QRect available = dlg.screen()->availableGeometry();
    // Waits because maximising is carried out by the window manager, not at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry().size() == available.size(); }))
        << dlg.frameGeometry().width() << "x" << dlg.frameGeometry().height();
    // A long status that wraps over several lines, to check that the status grows in height
    // instead of being cut off.
    page.SetItemText(IDC_SERVER_STATUS,
                     "Ended at 14:01 after 0.3 s, exit code 2: Skirmora dedicated server: cannot understand the "
                     "command line: unexpected word \"pass\" before /gamename; the server wrote more than that, "
                     "and then more again, until the status reached a third line and a fourth one as well, which "
                     "the window must still show from its first word to its last word, in full, on every screen.");
    QCoreApplication::processEvents();

    auto* area = qobject_cast<QScrollArea*>(page.parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    // The page takes the viewport's width unless its minimum width is larger, in which case the
    // page keeps its minimum.
    EXPECT_EQ(page.width(), std::max(area->viewport()->width(), page.minimumSizeHint().width()));
    EXPECT_EQ(page.width() - commandLine->geometry().right(), commandLineMargin);
    EXPECT_EQ(page.width() - status->geometry().right(), statusMargin);
    // Being at least as tall as its height for its current width means no wrapped line of the
    // status is clipped.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));

    // After scrolling to the bottom, the whole status rect must lie within the viewport's height.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QRect shown(status->mapTo(area->viewport(), QPoint(0, 0)), status->size());
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < area->viewport()->height())
        << "status " << shown.top() << ".." << shown.bottom() << " in " << area->viewport()->height();

    QWidget* quit = dlg.GetOkButton();
    const QRect quitRect(quit->mapTo(&dlg, QPoint(0, 0)), quit->size());
    EXPECT_TRUE(dlg.rect().contains(quitRect));
    // Quit must lie within two of its own widths of the right edge and two of its own heights of
    // the bottom edge.
    EXPECT_GT(quitRect.left(), dlg.width() - 2 * quit->width());
    EXPECT_GT(quitRect.top(), dlg.height() - 2 * quit->height());
}

// The point 20 px right of the last tab belongs to the tab widget, not the tab bar; the assertion
// makes sure it is still inside the widget. F1 from a page field switches to the help page, at
// index 2.
TEST(MainSheet, RightClickBesideTheTabsAndF1) {
    SheetFixture f;
    CTarnwickDlg& dlg = f.Show();
    QTabWidget* tabs = dlg.GetTabControl();
    // On the tab row, right of the last tab, where the row belongs to the tab control itself.
    const QRect row = tabs->tabBar()->geometry();
    const QPoint beside(row.right() + 20, row.center().y());
    ASSERT_LT(beside.x(), tabs->width());
    QContextMenuEvent event(QContextMenuEvent::Mouse, beside, tabs->mapToGlobal(beside));
    QApplication::sendEvent(tabs, &event);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "systemMenu");
    popup->close();

    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.GetSessionPage1().GetDlgItem(IDC_SESSION_NAME)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(dlg.GetActiveIndex(), 2);
}

} // namespace
