#include "pages/SessionPage.h"

#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>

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
        page.SetDlgItemText(IDC_MAX_PLAYERS_VALUE, "50");
        page.SetDlgItemText(IDC_AI_UNITS_VALUE, "32");
        page.SetDlgItemText(IDC_START_PLAYERS_VALUE, "50");
        page.SetDlgItemText(IDC_SELECTED_COUNT, "24");
        page.SetDlgItemText(IDC_AVAIL_SIDE1_TICKETS, "250");
        page.SetDlgItemText(IDC_AVAIL_SIDE2_TICKETS, "250");
        for (int id : {IDC_AVAIL_SIDE1_LABEL, IDC_AVAIL_SIDE2_LABEL, IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE2_LABEL})
            page.SetDlgItemText(id, "dominion:");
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

TEST_F(SessionPageLayout, PageIsAsLargeAsItsTemplate) {
    const QSize size = page.sizeHint();
    for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(w->geometry())) << w->objectName().toStdString();
}

} // namespace
