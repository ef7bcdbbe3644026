/*
 * Tests that a property page built from a dialog template names its controls predictably, keeps
 * each option-button group exclusive on its own, lets the keyboard reach every kind of control,
 * fits texts at several font sizes, and maps dialog units so that adjacent controls stay adjacent.
 * Each test builds a fresh TestPage from kTemplate; tests that never show the page call
 * EnsureCreated first, so the controls exist before they are looked up by id, row or name.
 */
#include "ui/DialogControls.h"
#include "ui/PropertyPage.h"

#include "support/GuiTestSupport.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Two option-button groups side by side, a slider and texts, much as the session page has them.
constexpr DialogItem kItems[] = {
    {-1, K::GroupBox, "Options", 4, 4, 200, 80},
    {-1, K::Static, "A rather long label for its box:", 10, 16, 60, 8, S::kRight},
    {10, K::Edit, "", 74, 14, 60, 12, S::kNone, 0, "edtFirst"},
    {11, K::RadioButton, "One", 10, 32, 40, 10, S::kNone, 1, "radOne"},
    {12, K::RadioButton, "Two", 54, 32, 40, 10, S::kNone, 1, "radTwo"},
    {-1, K::Static, "Between", 100, 32, 40, 10},
    {13, K::RadioButton, "Left", 10, 46, 40, 10, S::kNone, 2, "radLeft"},
    {14, K::RadioButton, "Right", 54, 46, 40, 10, S::kNone, 2, "radRight"},
    {15, K::Slider, "", 10, 60, 100, 15, S::kNone, 0, "sldValue"},
    {16, K::PushButton, "A wide push button", 120, 60, 40, 14, S::kNone, 0, "btnWide"},
};
// The template is 210 by 90 dialog units; TextsFitTheirControlsInAnyFontSize compares the page's
// size hint with exactly these numbers mapped through the page's units.
constexpr DialogTemplate kTemplate{1, "Test Page", 210, 90, kItems};

// Only hands kTemplate to the base page, so everything under test is CPropertyPage's own
// behaviour.
class TestPage final : public CPropertyPage {
public:
    TestPage() : CPropertyPage(kTemplate) {}
};

// Records a test failure naming the child when findChild finds none, and returns whatever
// findChild gave.
template <class T> T* Child(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Items with a member name use it; the others get their kind and a one-based row, so row 0, the
// group box, is group_1 and row 5, the static "Between", is static_6. An id not in the template,
// such as 99, gives null.
TEST(DialogControls, ObjectNamesAreMemberNamesOrKindAndRow) {
    TestPage page;
    page.EnsureCreated();
    EXPECT_EQ(page.GetDlgItem(10)->objectName(), "edtFirst");
    EXPECT_EQ(page.GetControlAtRow(0)->objectName(), "group_1");
    EXPECT_EQ(page.GetControlAtRow(1)->objectName(), "static_2");
    EXPECT_EQ(page.GetControlAtRow(5)->objectName(), "static_6");
    EXPECT_EQ(page.GetDlgItem(99), nullptr);
}

TEST(DialogControls, OptionButtonGroupsAreExclusiveEachOnItsOwn) {
    TestPage page;
    page.EnsureCreated();
    // Checking 11, then 13, then 12 shows that setting 12 clears 11 inside group 1 while 13 in
    // group 2 stays set.
    page.CheckDlgButton(11, true);
    page.CheckDlgButton(13, true);
    page.CheckDlgButton(12, true);
    EXPECT_FALSE(page.IsDlgButtonChecked(11));
    EXPECT_TRUE(page.IsDlgButtonChecked(12));
    EXPECT_TRUE(page.IsDlgButtonChecked(13));
    EXPECT_NE(page.GetButtonGroup(1), page.GetButtonGroup(2));

    // The program can leave a group with nothing set, which a click cannot.
    page.CheckDlgButton(12, false);
    // After 12 is unchecked by the program, group 1 has nothing set and group 2 is untouched.
    EXPECT_FALSE(page.IsDlgButtonChecked(11));
    EXPECT_FALSE(page.IsDlgButtonChecked(12));
    EXPECT_TRUE(page.IsDlgButtonChecked(13));
}

// Tab stops at the set button of each group, arrows move within the group and set the button they reach,
// and the slider takes Tab and arrows.
TEST(DialogControls, KeyboardReachesEveryKindOfControl) {
    // The page is shown and must be active, since focus moves and key clicks act only in an active
    // window.
    TestPage page;
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Setting Two makes it group 1's Tab stop, so Tab from the edit lands on 12 rather than 11.
    page.CheckDlgButton(12, true);

    auto* first = Child<QWidget>(page, "edtFirst");
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.GetDlgItem(12));

    // Left moves from Two to One and sets One, clearing Two while group 2 keeps its state.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), page.GetDlgItem(11));
    EXPECT_TRUE(page.IsDlgButtonChecked(11));
    EXPECT_FALSE(page.IsDlgButtonChecked(12));
    EXPECT_FALSE(page.IsDlgButtonChecked(13)) << "arrows must stay in their group";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.GetDlgItem(13)) << "a group with nothing set is entered at its first";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* slider = Child<QSlider>(page, "sldValue");
    EXPECT_EQ(QApplication::focusWidget(), slider);
    // The range and value are set only once the slider has the focus; Right then raises 5 to 6,
    // one single step.
    slider->setRange(0, 10);
    slider->setValue(5);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 6);
}

TEST(DialogControls, TextsFitTheirControlsInAnyFontSize) {
    // A new page is made for each size, and its font is set before EnsureCreated, so the controls
    // are laid out in that font; the right-aligned long label and radRight must still show their
    // whole text.
    for (int points : {6, 9, 14, 24}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        font.setPointSize(points);
        TestPage page;
        page.setFont(font);
        page.EnsureCreated();
        auto* label = qobject_cast<QLabel*>(page.GetControlAtRow(1));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        auto* radio = Child<QRadioButton>(page, "radRight");
        EXPECT_LE(radio->sizeHint().width(), radio->width());
        EXPECT_EQ(page.sizeHint(), page.GetDialogUnits().MapSize(210, 90));
    }
}

// For each x from 0 to 49, a 7-unit control at x and one starting at x + 7 must meet with neither
// gap nor overlap: left.right() + 1, the first pixel after the left rectangle, must equal
// right.left(). Both edges must therefore round the same dialog-unit position to the same pixel.
TEST(DialogUnits, ControlsThatTouchInTheTemplateTouchOnScreen) {
    const DialogUnits units(QApplication::font(), kTemplate);
    for (int x = 0; x < 50; ++x) {
        const QRect left = units.Map(x, 0, 7, 8);
        const QRect right = units.Map(x + 7, 0, 5, 8);
        EXPECT_EQ(left.right() + 1, right.left()) << x;
    }
}

} // namespace
