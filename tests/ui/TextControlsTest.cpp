/*
 * Tests two text controls. CElidedLabel shortens text that does not fit to a leading part plus an
 * ellipsis, while keeping the whole text as its text, accessible name and hover tooltip. CTextView
 * is read-only, wraps a long command line only at blanks, scrolls once the lines exceed its height
 * and copies exactly the text it was given. The helpers read what assistive tools and hovering
 * would show and which lines the layout produced.
 */
#include "ui/ElidedLabel.h"
#include "ui/TextView.h"

#include "support/GuiTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Empty when Qt offers no accessible interface for the widget.
QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// The tooltip that hovering the label would show; empty when it shows none.
QString HoverToolTip(QWidget& w) {
    // Hiding any earlier tooltip first means a tooltip visible afterwards came from this event;
    // (2, 2) lies inside the widget.
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), w.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&w, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(ElidedLabel, LongTextEndsInAnEllipsisAndStaysWholeForReadersAndHover) {
    QWidget window;
    CElidedLabel label("Northern Alliance:", &window);
    // As wide as "Northern" alone, so "Northern Alliance:" cannot fit and must be elided.
    label.setGeometry(0, 0, label.fontMetrics().horizontalAdvance("Northern") , 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(label.IsElided());
    EXPECT_TRUE(label.ShownText().endsWith(QChar(0x2026))) << label.ShownText().toStdString();
    // Dropping the final ellipsis must leave a leading part of the full text.
    EXPECT_TRUE(QString("Northern Alliance:").startsWith(label.ShownText().chopped(1)));
    EXPECT_EQ(label.text(), "Northern Alliance:");
    EXPECT_EQ(AccessibleName(&label), "Northern Alliance:");
    EXPECT_EQ(HoverToolTip(label), "Northern Alliance:");

    label.setText("union:");
    EXPECT_FALSE(label.IsElided());
    EXPECT_EQ(label.ShownText(), "union:");
}

// Every line of the laid-out text after the first begins right after a blank.
QStringList LinesBrokenAtBlanksOnly(const CTextView& view, bool* ok) {
    *ok = true;
    QStringList lines;
    const QTextBlock block = view.document()->firstBlock();
    const QString shown = block.text();
    QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Every line after the first must start right after a space; a break anywhere else, such
        // as after a "/", clears ok.
        if (i > 0 && shown.at(line.textStart() - 1) != QLatin1Char(' '))
            *ok = false;
        // U+2060 (WORD JOINER) characters in the document are removed, so the joined lines can be
        // compared with the text as given, which view.text() returns without them.
        lines << shown.mid(line.textStart(), line.textLength()).remove(QChar(0x2060));
    }
    return lines;
}

TEST(TextView, WrapsAtBlanksOnlyScrollsAndCopiesTheTextAsGiven) {
    const QString commandLine = "skirmora.exe /dedicated /gamename my-server /sideselect /password ***** "
                                "/playerlimit 8 /win:ai-units 16 /mapname cal1l 200 200 nev1k 200 220";
    QWidget window;
    CTextView view(&window);
    // Wide enough for about "/playerlimit 8 /mapname" and two lines high, so the long command line
    // needs many lines and a scroll bar.
    view.setGeometry(0, 0, view.fontMetrics().horizontalAdvance("/playerlimit 8 /mapname"), 2 * view.fontMetrics().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view.setText(commandLine);
    EXPECT_EQ(view.text(), commandLine);

    bool brokenAtBlanks = false;
    const QStringList lines = LinesBrokenAtBlanksOnly(view, &brokenAtBlanks);
    EXPECT_TRUE(brokenAtBlanks) << lines.join('|').toStdString();
    EXPECT_GT(lines.size(), 4) << "narrow enough to need many lines";
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().endsWith('/')) << line.toStdString();
    // Joining with no separator gives back the command line, since each line keeps the blank it
    // was broken at.
    EXPECT_EQ(lines.join(QString()), commandLine);

    // More lines than fit: the rest is reached by scrolling.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

    view.selectAll();
    view.copy();
    // The copy must be the given text, without anything the view added for layout.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), commandLine);
    EXPECT_TRUE(view.isReadOnly());
}

} // namespace
