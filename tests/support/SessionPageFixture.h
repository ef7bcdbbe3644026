#pragma once

#include "pages/SessionPage.h"
#include "support/GuiTestSupport.h"

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

// A session page over session 1's fresh record, created without being shown. Change the record or
// append to the catalogues before Create().
struct PageFixture : SessionFixture {
    CSessionPage page{era1, era2};

    PageFixture() { page.SetSettings(&session1); }

    CSessionPage& Create() {
        page.EnsureCreated();
        return page;
    }
    template <class T> T* Find(const char* name) {
        T* widget = page.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Text(int id) { return page.GetItemText(id); }
    bool Checked(int id) { return page.IsDlgButtonChecked(id); }
    QStringList Items(const char* list) {
        QStringList items;
        auto* w = Find<QListWidget>(list);
        for (int i = 0; i < w->count(); ++i)
            items << w->item(i)->text();
        return items;
    }
    // Shows the page with keyboard focus available.
    void ShowActive() {
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // The row the list highlights, -1 for none.
    int HighlightedRow(const char* list) {
        const QList<QListWidgetItem*> items = Find<QListWidget>(list)->selectedItems();
        return items.size() == 1 ? Find<QListWidget>(list)->row(items.front()) : -1;
    }
    // Display names of catalogue rows, by era (1 or 2) and row.
    QString Name(int era, int row) { return QString::fromStdString((era == 1 ? era1 : era2).GetEntry(row).m_strName); }
};
