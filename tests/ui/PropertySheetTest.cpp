/*
 * Tests that a property sheet creates each page only when it is first activated, running init,
 * load and activate in that order, and that leaving a page saves its data back through the data
 * exchange. RecordingPage appends each call to a log shared with the Sheet fixture, and the tests
 * compare that log with the order expected.
 */
#include "ui/PropertySheet.h"
#include "ui/PropertyPage.h"

#include "support/GuiTestSupport.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The one edit, id 7, is what DoDataExchange binds to m_strValue.
constexpr DialogItem kItems[] = {{7, ControlKind::Edit, "", 4, 4, 60, 12, ControlStyle::kNone, 0, "edtValue"}};
constexpr DialogTemplate kTemplate{1, "Template Caption", 100, 40, kItems};

// Records what the sheet asks of it, in order.
class RecordingPage final : public CPropertyPage {
public:
    // The log is held by reference, so it must outlive the page; Sheet declares it before both
    // pages.
    RecordingPage(std::vector<std::string>& log, std::string name)
        : CPropertyPage(kTemplate), m_log(log), m_name(name) {}

    bool OnSetActive() override {
        m_log.push_back(m_name + " active");
        return true;
    }
    std::string m_strValue = "initial";

protected:
    // Runs with m_bSaveAndValidate false to fill the edit from m_strValue ("load") and true to
    // read the edit back into it ("save"); the log records which.
    void DoDataExchange(CDataExchange& dx) override {
        m_log.push_back(m_name + (dx.m_bSaveAndValidate ? " save" : " load"));
        DDX_Text(dx, 7, m_strValue);
    }
    // Logs before the base runs, so "init" comes first in the log.
    bool OnInitDialog() override {
        m_log.push_back(m_name + " init");
        return CPropertyPage::OnInitDialog();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

struct Sheet {
    std::vector<std::string> log;
    CPropertySheet sheet{"Caption"};
    // Declared after the sheet, so they are destroyed first, as members of a derived sheet are.
    RecordingPage first{log, "first"};
    RecordingPage second{log, "second"};

    Sheet() {
        first.SetTitle("First");
        sheet.AddPage(&first);
        sheet.AddPage(&second);
    }
    // The body runs before any member is destroyed; blocking the tab control's signals keeps the
    // sheet from reacting to tab changes while the pages, destroyed before it, go away.
    ~Sheet() { sheet.GetTabControl()->blockSignals(true); }
};

TEST(PropertySheet, PagesAreCreatedWhenFirstShownAndLeftWithTheirDataCollected) {
    Sheet s;
    // A tab's text is the page's SetTitle title when one was given, otherwise the template
    // caption.
    EXPECT_EQ(s.sheet.GetTabControl()->tabText(0), "First");
    EXPECT_EQ(s.sheet.GetTabControl()->tabText(1), "Template Caption");
    EXPECT_TRUE(s.log.empty()) << "nothing is created before the sheet shows";

    s.sheet.show();
    EXPECT_EQ(s.log, (std::vector<std::string>{"first init", "first load", "first active"}));
    EXPECT_TRUE(s.first.IsCreated());
    EXPECT_FALSE(s.second.IsCreated());

    // The text goes only into the edit; m_strValue stays "initial" until the sheet saves on
    // leaving the page.
    s.first.SetItemText(7, "typed");
    s.log.clear();
    s.sheet.SetActivePage(1);
    // The page left gives up its data; the new one is created, filled and activated, in that order.
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "first save"), 1);
    // The save is counted on its own and then removed, so its place relative to the second page's
    // steps is not tested.
    std::erase(s.log, "first save");
    EXPECT_EQ(s.log, (std::vector<std::string>{"second init", "second load", "second active"}));
    EXPECT_EQ(s.first.m_strValue, "typed");
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    EXPECT_EQ(s.sheet.GetActivePage(), &s.second);

    s.log.clear();
    // Returning to the first page saves the second but does not run init or load on the first
    // again.
    s.sheet.SetActivePage(0);
    EXPECT_EQ(s.log, (std::vector<std::string>{"second save", "first active"})) << "created once only";
}

TEST(PropertySheet, StartPageChosenBeforeShowingIsTheOnlyOneCreated) {
    Sheet s;
    // Index 2 lies past the last page and is refused; having chosen 1 before showing, show creates
    // only the second page.
    EXPECT_TRUE(s.sheet.SetActivePage(1));
    EXPECT_FALSE(s.sheet.SetActivePage(2));
    EXPECT_TRUE(s.log.empty());
    s.sheet.show();
    EXPECT_FALSE(s.first.IsCreated());
    EXPECT_TRUE(s.second.IsCreated());
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
}

} // namespace
