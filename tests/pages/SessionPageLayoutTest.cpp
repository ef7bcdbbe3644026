#include "pages/SessionPage.h"

#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "ui/ElidedLabel.h"
#include "support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Width a button needs for its whole text: the text plus the style's margins and indicator.
int NeededWidth(QWidget* w) {
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        return push->fontMetrics().horizontalAdvance(push->text()) + margin;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return w->sizeHint().width();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin();
    return 0;
}

QRect TemplateRect(const DialogItem& item) {
    return QRect(item.x, item.y, item.cx, item.cy);
}

class SessionPageLayout : public ::testing::Test {
protected:
    SessionFixture f;
    CSessionPage page{f.era1, f.era2};

    void SetUp() override {
        page.SetSettings(&f.session1);
        page.EnsureCreated();
        // The longest texts the page shows in its small fields.
        page.SetItemText(IDC_MAX_PLAYERS_VALUE, "50");
        page.SetItemText(IDC_AI_UNITS_VALUE, "32");
        page.SetItemText(IDC_START_PLAYERS_VALUE, "50");
        page.SetItemText(IDC_SELECTED_COUNT, "24");
        page.SetItemText(IDC_AVAIL_SIDE1_TICKETS, "250");
        page.SetItemText(IDC_AVAIL_SIDE2_TICKETS, "250");
        for (int id : {IDC_AVAIL_SIDE1_LABEL, IDC_AVAIL_SIDE2_LABEL, IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE2_LABEL})
            page.SetItemText(id, "dominion:");
    }
};

TEST_F(SessionPageLayout, EveryTextFitsItsControl) {
    const DialogTemplate& tmpl = SessionPageTemplate();
    for (std::size_t row = 0; row < tmpl.items.size(); ++row) {
        if (tmpl.items[row].style & ControlStyle::kWordWrap)
            continue;
        QWidget* w = page.GetControlAtRow(row);
        ASSERT_NE(w, nullptr);
        EXPECT_LE(NeededWidth(w), w->width()) << "row " << row + 1 << " " << w->objectName().toStdString();
    }
}

TEST_F(SessionPageLayout, ControlsApartInTheTemplateStayApart) {
    const DialogTemplate& tmpl = SessionPageTemplate();
    for (std::size_t a = 0; a < tmpl.items.size(); ++a) {
        for (std::size_t b = a + 1; b < tmpl.items.size(); ++b) {
            if (TemplateRect(tmpl.items[a]).intersects(TemplateRect(tmpl.items[b])))
                continue;
            const QWidget* wa = page.GetControlAtRow(a);
            const QWidget* wb = page.GetControlAtRow(b);
            EXPECT_FALSE(wa->geometry().intersects(wb->geometry()))
                << wa->objectName().toStdString() << " overlaps " << wb->objectName().toStdString();
        }
    }
}

// The status line came last, on a strip of its own: it covers nothing, in the template or on screen.
TEST_F(SessionPageLayout, StatusLineOverlapsNothing) {
    const DialogTemplate& tmpl = SessionPageTemplate();
    const auto status = std::find_if(tmpl.items.begin(), tmpl.items.end(),
                                     [](const DialogItem& item) { return item.id == IDC_SERVER_STATUS; });
    ASSERT_NE(status, tmpl.items.end());
    const QWidget* line = page.GetDlgItem(IDC_SERVER_STATUS);
    ASSERT_NE(line, nullptr);
    for (std::size_t row = 0; row < tmpl.items.size(); ++row) {
        if (&tmpl.items[row] == &*status)
            continue;
        EXPECT_FALSE(TemplateRect(tmpl.items[row]).intersects(TemplateRect(*status))) << "row " << row + 1;
        EXPECT_FALSE(page.GetControlAtRow(row)->geometry().intersects(line->geometry()))
            << page.GetControlAtRow(row)->objectName().toStdString();
    }
}

// A page wider than its template: the frames that reach the right margin, the command line and the status line
// widen with it, keeping that margin; every other control stays where the template puts it.
TEST_F(SessionPageLayout, WiderPageStretchesTheFramesCommandLineAndStatusLine) {
    page.show();
    const QSize natural = page.sizeHint();
    page.resize(natural);
    const QList<QWidget*> controls = page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::map<QWidget*, QRect> before;
    for (QWidget* w : controls)
        before[w] = w->geometry();
    const int wider = 300;
    page.resize(natural + QSize(wider, 200));
    const QStringList stretchedFrames = {"Session ID", "Gameplay Options", "Map Choices", "Server Start",
                                         "Command Line"};
    int frames = 0;
    for (QWidget* w : controls) {
        auto* group = qobject_cast<QGroupBox*>(w);
        const bool stretched = (group != nullptr && stretchedFrames.contains(group->title())) ||
                               w == page.GetDlgItem(IDC_COMMAND_LINE) || w == page.GetDlgItem(IDC_SERVER_STATUS);
        frames += stretched && group != nullptr;
        QRect expected = before[w];
        if (stretched)
            expected.setWidth(expected.width() + wider);
        EXPECT_EQ(w->geometry(), expected) << w->objectName().toStdString();
    }
    EXPECT_EQ(frames, stretchedFrames.size());
    EXPECT_EQ(page.sizeHint(), natural) << "the page may grow, but asks for no more than its template";
}

// A status of several lines (a crash with the server's last words) shows whole: the line grows down, and the
// page with it, so that scrolling to the bottom brings all of it into view.
TEST_F(SessionPageLayout, StatusLineShowsEveryLine) {
    page.show();
    page.resize(page.sizeHint());
    QWidget* line = page.GetDlgItem(IDC_SERVER_STATUS);
    const QSize natural = page.sizeHint();
    const int shortHeight = line->height();
    const int oneLine = line->fontMetrics().height();
    page.SetItemText(IDC_SERVER_STATUS,
                     "Ended at 14:01 after 0.3 s, exit code 2: Skirmora dedicated server: cannot understand the "
                     "command line: unexpected word \"pass\" before /gamename; the server wrote more than that, "
                     "and then more again, until the status reached a third line and a fourth one as well, which "
                     "the window must still show from its first word to its last word, in full.");
    const int needed = line->heightForWidth(line->width());
    ASSERT_GE(needed, 3 * oneLine) << "a status of three lines or more";
    ASSERT_GT(needed, shortHeight) << "more than the strip of the template holds";
    EXPECT_GE(line->height(), needed);
    EXPECT_EQ(page.sizeHint().height(), natural.height() + line->height() - shortHeight);
    EXPECT_LE(line->geometry().bottom(), page.sizeHint().height());
    // A short status again gives the room back.
    page.SetItemText(IDC_SERVER_STATUS, "Not started");
    EXPECT_EQ(line->height(), shortHeight);
    EXPECT_EQ(page.sizeHint(), natural);
}

TEST_F(SessionPageLayout, PageIsAsLargeAsItsTemplate) {
    const QSize size = page.sizeHint();
    for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(w->geometry())) << w->objectName().toStdString();
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// A screen reader names each control after the label beside it; the ticket boxes follow their side's name.
TEST_F(SessionPageLayout, ControlsCarryTheNamesOfTheirLabels) {
    page.SetItemText(IDC_SEL_SIDE1_LABEL, "Northern Alliance:");
    page.SetItemText(IDC_SEL_SIDE2_LABEL, "union:");
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {IDC_SESSION_NAME, "Session Name (14 characters max) :"},
        {IDC_PASSWORD, "Password:"},
        {IDC_MAX_PLAYERS, "Max Number Players:"},
        {IDC_AI_UNITS, "AI Units Per Team:"},
        {IDC_START_PLAYERS, "Min Players to Start:"},
        {IDC_SPAWN_INVINCIBILITY, "Spawn Invincibility:"},
        {IDC_SEL_SIDE1_TICKETS, "Northern Alliance:"},
        {IDC_SEL_SIDE2_TICKETS, "union:"},
        {IDC_SELECTED_MAPS, "Selected Maps:"},
        {IDC_COMMAND_LINE, "Command Line"},
        {IDC_HEROES_ON, "Heroes: On"},
        {IDC_HEROES_OFF, "Heroes: Off"},
        {IDC_HARD, "AI Difficulty: Hard"},
        {IDC_PLAYER_SELECT, "Team Selection: Player Select"},
        {IDC_START, "Start"},
        {IDC_LAN, "LAN Game"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessibleName(page.GetDlgItem(c.id)), c.name) << c.id;

    // A drop-down list reads its entry as its name; its label comes through the "labelled by" relation.
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(page.GetDlgItem(IDC_BANDWIDTH));
    ASSERT_NE(combo, nullptr);
    const auto labels = combo->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), "Hosting Bandwidth:");
}

// Side names come from add-on files: a long one is cut with an ellipsis, and stays whole for readers.
TEST_F(SessionPageLayout, LongSideNamesAreElidedNotClipped) {
    for (int id : {IDC_AVAIL_SIDE1_LABEL, IDC_AVAIL_SIDE2_LABEL, IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE2_LABEL}) {
        page.SetItemText(id, "Northern Alliance of the Free Marches:");
        auto* label = page.GetDlgItemAs<CElidedLabel>(id);
        ASSERT_NE(label, nullptr) << id;
        EXPECT_TRUE(label->IsElided()) << id;
        EXPECT_EQ(AccessibleName(label), "Northern Alliance of the Free Marches:");
    }
}

// Texts from files and from the system are shown as they are: no label reads them as markup.
TEST_F(SessionPageLayout, EveryLabelShowsPlainText) {
    for (QLabel* label : page.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

} // namespace
