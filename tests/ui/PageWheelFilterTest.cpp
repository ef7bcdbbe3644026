// The wheel over a page that scrolls: settings take it only with the keyboard focus, lists keep it.

#include "ui/PropertyPage.h"
#include "ui/PropertySheet.h"

#include "support/GuiTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using K = ControlKind;

// A page much taller than the sheet it is shown in, so that it scrolls.
constexpr DialogItem kItems[] = {
    {10, K::Edit, "", 4, 4, 60, 12, ControlStyle::kNone, 0, "edtName"},
    {11, K::Slider, "", 4, 30, 100, 15, ControlStyle::kNone, 0, "sldValue"},
    {12, K::ComboBox, "", 4, 60, 80, 60, ControlStyle::kNone, 0, "cmbChoice"},
    {13, K::ListBox, "", 4, 90, 100, 40, ControlStyle::kNone, 0, "lstLong"},
    {14, K::ListBox, "", 110, 90, 100, 40, ControlStyle::kNone, 0, "lstShort"},
    {15, K::PushButton, "Far below", 4, 580, 50, 14, ControlStyle::kNone, 0, "btnBelow"},
};
constexpr DialogTemplate kTemplate{1, "Tall Page", 220, 600, kItems};

struct WheelSheet {
    CPropertySheet sheet{"Wheel"};
    CPropertyPage page{kTemplate};
    QSlider* slider = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* longList = nullptr;
    QListWidget* shortList = nullptr;
    QScrollArea* area = nullptr;

    WheelSheet() {
        sheet.AddPage(&page);
        sheet.show();
        sheet.resize(sheet.width(), 300);
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        slider = page.GetDlgItemAs<QSlider>(11);
        slider->setRange(0, 32);
        slider->setValue(16);
        combo = page.GetDlgItemAs<QComboBox>(12);
        combo->addItems({"one", "two", "three", "four"});
        combo->setCurrentIndex(1);
        longList = page.GetDlgItemAs<QListWidget>(13);
        for (int i = 0; i < 40; ++i)
            longList->addItem(QStringLiteral("map %1").arg(i));
        shortList = page.GetDlgItemAs<QListWidget>(14);
        shortList->addItem(QStringLiteral("only map"));
        area = qobject_cast<QScrollArea*>(sheet.GetTabControl()->currentWidget());
        QCoreApplication::processEvents();
    }
    ~WheelSheet() { sheet.GetTabControl()->blockSignals(true); }

    int PageScroll() const { return area->verticalScrollBar()->value(); }
};

// One notch down, at the middle of `target`, as the window system hands it to the widget under the pointer.
void TurnWheel(QWidget* target, int notches = 1) {
    for (int i = 0; i < notches; ++i) {
        const QPointF pos = QRectF(target->rect()).center();
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
}

TEST(PageWheelFilter, SettingsTakeTheWheelOnlyWithTheFocus) {
    struct Case {
        const char* name;
        std::function<QWidget*(WheelSheet&)> control;
        std::function<int(WheelSheet&)> value;
    };
    const Case cases[] = {
        {"slider", [](WheelSheet& s) { return s.slider; }, [](WheelSheet& s) { return s.slider->value(); }},
        {"combo box", [](WheelSheet& s) { return s.combo; }, [](WheelSheet& s) { return s.combo->currentIndex(); }},
    };
    for (const Case& c : cases) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (focused ? " with the focus" : " without the focus"));
            WheelSheet s;
            QWidget* control = c.control(s);
            (focused ? control : s.page.GetDlgItem(10))->setFocus();
            ASSERT_EQ(control->hasFocus(), focused);
            ASSERT_GT(s.area->verticalScrollBar()->maximum(), 0) << "the page scrolls";
            const int before = c.value(s);
            TurnWheel(control, 3);
            if (focused) {
                EXPECT_NE(c.value(s), before);
                EXPECT_EQ(s.PageScroll(), 0);
            } else {
                EXPECT_EQ(c.value(s), before);
                EXPECT_GT(s.PageScroll(), 0);
            }
        }
    }
}

// A list with more than it shows scrolls itself, and at its end the wheel stops there; a list with nothing to
// scroll leaves the wheel to the page.
TEST(PageWheelFilter, ListsScrollThemselvesAndKeepTheWheel) {
    WheelSheet s;
    s.page.GetDlgItem(10)->setFocus();
    QScrollBar* listBar = s.longList->verticalScrollBar();
    ASSERT_GT(listBar->maximum(), 0);
    TurnWheel(s.longList->viewport());
    EXPECT_GT(listBar->value(), 0);
    EXPECT_EQ(s.PageScroll(), 0);

    listBar->setValue(listBar->maximum());
    TurnWheel(s.longList->viewport(), 3);
    EXPECT_EQ(listBar->value(), listBar->maximum());
    EXPECT_EQ(s.PageScroll(), 0);

    TurnWheel(s.shortList->viewport());
    EXPECT_GT(s.PageScroll(), 0);
}

// The window system gives the focus to a control that asks for it by the wheel, before any filter sees the turn.
TEST(PageWheelFilter, NoControlTakesTheFocusFromTheWheel) {
    WheelSheet s;
    for (QWidget* w : s.page.findChildren<QWidget*>())
        EXPECT_NE(w->focusPolicy(), Qt::WheelFocus) << w->objectName().toStdString();
}

} // namespace
