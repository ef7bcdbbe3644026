#include "ui/MessageBox.h"
#include "ui/PropertyPage.h"

#include "support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

constexpr DialogTemplate kEmpty{1, "Empty", 100, 50, {}};

const QString kCaption = "Caption";

TEST(MessageBox, RecorderTakesTheBoxesInsteadOfShowingThem) {
    CPropertyPage page(kEmpty);
    CMessageBox::Recorder outer;
    {
        int openWhile = 0;
        CMessageBox::Recorder inner([&](const CMessageBox::Box& box) {
            ++openWhile;
            EXPECT_EQ(box.text, "first");
        });
        CMessageBox::ShowError(&page, kCaption, "first");
        EXPECT_EQ(openWhile, 1);
        ASSERT_EQ(inner.Boxes().size(), 1u);
        EXPECT_EQ(inner.Boxes()[0].caption, kCaption);
    }
    CMessageBox::ShowError(&page, kCaption, "second");
    EXPECT_EQ(outer.Texts(), QStringList{"second"});
}

TEST(MessageBox, ErrorBoxIsModalOnThePageWithErrorIconAndOneOk) {
    CPropertyPage page(kEmpty);
    page.show();
    bool seen = false;
    WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
              [&](QWidget* w) {
                  auto* box = qobject_cast<QMessageBox*>(w);
                  seen = true;
                  EXPECT_EQ(box->windowTitle(), kCaption);
                  EXPECT_EQ(box->text(), "Please input a session name!");
                  EXPECT_EQ(box->icon(), QMessageBox::Critical);
                  EXPECT_EQ(box->buttons().size(), 1);
                  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                  EXPECT_EQ(box->parentWidget(), &page);
                  box->button(QMessageBox::Ok)->click();
              });
    CMessageBox::ShowError(&page, kCaption, "Please input a session name!");
    EXPECT_TRUE(seen);
}

} // namespace
