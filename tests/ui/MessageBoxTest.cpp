/*
 * Tests CMessageBox error boxes. A Recorder captures boxes instead of showing them, and nested
 * recorders take them in turn, the newest first. Without a recorder, ShowError opens a modal box
 * on the page, which WhenModal finds, checks and answers; its text must be shown as plain text.
 */
#include "ui/MessageBox.h"
#include "ui/PropertyPage.h"

#include "support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// No items: the page serves only as the boxes' parent.
constexpr DialogTemplate kEmpty{1, "Empty", 100, 50, {}};

const QString kCaption = "Caption";

TEST(MessageBox, RecorderTakesTheBoxesInsteadOfShowingThem) {
    CPropertyPage page(kEmpty);
    CMessageBox::Recorder outer;
    {
        int openWhile = 0;
        // The inner recorder, made last, takes the first box and runs its callback before
        // ShowError returns; the outer one sees nothing while the inner one lives.
        CMessageBox::Recorder inner([&](const CMessageBox::Box& box) {
            ++openWhile;
            EXPECT_EQ(box.text, "first");
        });
        CMessageBox::ShowError(&page, kCaption, "first");
        EXPECT_EQ(openWhile, 1);
        ASSERT_EQ(inner.Boxes().size(), 1u);
        EXPECT_EQ(inner.Boxes()[0].caption, kCaption);
    }
    // The inner recorder was destroyed at the closing brace, so this box goes to the outer one.
    CMessageBox::ShowError(&page, kCaption, "second");
    EXPECT_EQ(outer.Texts(), QStringList{"second"});
}

TEST(MessageBox, ErrorBoxIsModalOnThePageWithErrorIconAndOneOk) {
    CPropertyPage page(kEmpty);
    page.show();
    // A file name from the INI file is shown as it is written, never read as markup.
    for (const QString& text : {QString("Please input a session name!"), QString("Can not open file: srv<b>1</b>.exe.")}) {
        SCOPED_TRACE(text.toStdString());
        bool seen = false;
        // The checks run on the modal QMessageBox, and clicking its one Ok button ends it, so
        // ShowError returns and seen can be tested afterwards.
        WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      seen = true;
                      EXPECT_EQ(box->windowTitle(), kCaption);
                      EXPECT_EQ(box->text(), text);
                      EXPECT_EQ(box->textFormat(), Qt::PlainText);
                      QStringList shown;
                      // Only labels showing their text plainly count, so a label that would render
                      // srv<b>1</b> as markup does not match.
                      for (QLabel* label : box->findChildren<QLabel*>())
                          if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
                              shown << label->text();
                      EXPECT_TRUE(shown.contains(text)) << shown.join('|').toStdString();
                      EXPECT_EQ(box->icon(), QMessageBox::Critical);
                      EXPECT_EQ(box->buttons().size(), 1);
                      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                      EXPECT_EQ(box->parentWidget(), &page);
                      box->button(QMessageBox::Ok)->click();
                  });
        CMessageBox::ShowError(&page, kCaption, text);
        EXPECT_TRUE(seen);
    }
}

} // namespace
