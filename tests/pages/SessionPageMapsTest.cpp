/*
 * Tests the map rotation part of the session page through its widgets. It covers moving maps from
 * the available list to the selected list by button, key and mouse, the 24-map limit and its
 * message box, and the per-item ticket counts edited through the selected-map boxes. It also
 * covers era switching and the strings RebuildMapStrings writes into the session record. Each test
 * builds a fresh PageFixture and calls Create before touching controls; only the last test works
 * on an uncreated page. Results are read from the lists' item texts, the count label, GetTickets
 * and the record's m_strMaps and m_strMapArgs, which the helpers below turn into pairs and name
 * lists for comparison.
 */
#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "support/SessionPageFixture.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>;

// Object names for finding the two list widgets through the fixture; every other control is
// reached by its dialog ID.
const char* const kAvailable = "m_lstAvailableMaps";
const char* const kSelected = "m_lstSelectedMaps";

// Looks the control up by dialog ID as a button and clicks it, so the page's own click handler
// runs. A failed ASSERT here returns from this helper only, so the calling test goes on.
void Click(PageFixture& f, int id) {
    auto* button = f.page.GetDlgItemAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Highlights a row as a click would; -1 clears the highlight.
void Highlight(PageFixture& f, const char* list, int row) {
    f.Find<QListWidget>(list)->setCurrentRow(row);
}

// Copies the first count side-1/side-2 pairs out of the page's store. The store can hold more
// pairs than the list shows, so callers may ask for more than the number of listed maps, as with
// 24 after Delete All.
std::vector<Pair> Tickets(PageFixture& f, int count) {
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i)
        pairs.emplace_back(f.page.GetTickets()[i].m_strSide1, f.page.GetTickets()[i].m_strSide2);
    return pairs;
}

// The catalog's own counts for a row, which a newly added copy of that row is expected to start
// with.
Pair Defaults(const MapCatalog& catalog, int row) {
    return {catalog.GetEntry(row).m_strSide1Tickets, catalog.GetEntry(row).m_strSide2Tickets};
}

// Display names of era-1 catalog rows in the given order, repeats included, for comparing with the
// selected list's items.
QStringList Era1Names(PageFixture& f, std::vector<int> rows) {
    QStringList names;
    for (int row : rows)
        names << f.Name(1, row);
    return names;
}

// The four controls of the highlighted selected map, shown or hidden together.
bool SelectedDetailsShown(PageFixture& f) {
    // Counts how many of the four controls are visible; a mixed result fails the expectation and
    // is reported as not shown.
    int shown = 0;
    for (int id : {IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_LABEL, IDC_SEL_SIDE2_TICKETS})
        shown += f.page.GetDlgItem(id)->isHidden() ? 0 : 1;
    EXPECT_TRUE(shown == 0 || shown == 4) << shown;
    return shown == 4;
}

// Selects `count` era-1 maps (rows 0, 1, ...) and gives item i the tickets "1i" and "2i" through the boxes.
void SelectWithOwnTickets(PageFixture& f, int count) {
    // All maps are added first; each item is then highlighted before its boxes are set, because
    // the boxes write into the highlighted item's pair. With count 3 the pairs become ("10","20"),
    // ("11","21"), ("12","22").
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(f.page.AddCatalogRow(i));
    for (int i = 0; i < count; ++i) {
        Highlight(f, kSelected, i);
        f.page.SetItemText(IDC_SEL_SIDE1_TICKETS, QString("1%1").arg(i));
        f.page.SetItemText(IDC_SEL_SIDE2_TICKETS, QString("2%1").arg(i));
    }
}

// Expected pairs for the given item numbers, matching SelectWithOwnTickets; a repeated number, as
// in {0, 1, 3, 4, 4}, describes a slot left holding an earlier item's texts.
std::vector<Pair> OwnTickets(std::vector<int> items) {
    std::vector<Pair> pairs;
    for (int i : items)
        pairs.emplace_back("1" + std::to_string(i), "2" + std::to_string(i));
    return pairs;
}

// From the keyboard: Enter in the available list adds its highlighted map, Delete in the selected list removes
// its highlighted one; Enter elsewhere adds nothing.
TEST(SessionPageMaps, EnterAddsAndDeleteRemovesInTheLists) {
    PageFixture f;
    f.Create();
    f.ShowActive();
    auto* available = f.Find<QListWidget>(kAvailable);
    available->setFocus();
    Highlight(f, kAvailable, 2);
    // Both Return and the keypad Enter add the highlighted map, so rows 2 and 4 end up selected in
    // that order.
    QTest::keyClick(available, Qt::Key_Return);
    Highlight(f, kAvailable, 4);
    QTest::keyClick(available, Qt::Key_Enter);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {2, 4}));

    auto* selected = f.Find<QListWidget>(kSelected);
    selected->setFocus();
    Highlight(f, kSelected, 0);
    // Return in the selected list neither adds nor removes; only Delete removes, and the count
    // label follows.
    QTest::keyClick(selected, Qt::Key_Return);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {2, 4}));
    QTest::keyClick(selected, Qt::Key_Delete);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {4}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "1");
}

TEST(SessionPageMaps, TwentyFifthMapIsRefusedWithAMessage) {
    PageFixture f;
    f.Create();
    CMessageBox::Recorder boxes;
    // Rows cycle through 0..13 via i % 14, so the era-1 catalog is expected to hold at least 14
    // rows; 23 maps leave room for exactly one more.
    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(f.page.AddCatalogRow(i % 14));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "23");

    Highlight(f, kAvailable, 5);
    // The 24th map, added by button, gets the catalog defaults and raises no message.
    Click(f, IDC_ADD);
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "24");
    EXPECT_EQ(f.Items(kSelected).value(23), f.Name(1, 5));
    EXPECT_EQ(Tickets(f, 24).back(), Defaults(f.era1, 5));
    EXPECT_TRUE(boxes.Boxes().empty());

    Highlight(f, kAvailable, 0);
    // The 25th is refused with one message box, the list and label stay at 24, and AddCatalogRow
    // then also returns false.
    Click(f, IDC_ADD);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Galdrun Skirmora Dedicated Server Management Error Message");
    EXPECT_EQ(boxes.Boxes()[0].text, "You can only select less than 25 maps.");
    EXPECT_EQ(f.Items(kSelected).size(), 24);
    EXPECT_EQ(f.Items(kSelected).value(23), f.Name(1, 5));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "24");
    EXPECT_FALSE(f.page.AddCatalogRow(0));
}

TEST(SessionPageMaps, AddAllAddsInRowOrderUntilTheListIsFull) {
    PageFixture f;
    f.Create();
    CMessageBox::Recorder boxes;

    // The first Add All adds every era-1 row, 14 of them, in row order without a message.
    Click(f, IDC_ADD_ALL);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "14");
    EXPECT_EQ(Tickets(f, 14)[3], Defaults(f.era1, 3));
    EXPECT_TRUE(boxes.Boxes().empty());

    // The second Add All adds rows 0..9 to reach 24 and then shows the limit message once, not
    // once per refused row.
    Click(f, IDC_ADD_ALL);
    EXPECT_EQ(f.Items(kSelected).mid(14), Era1Names(f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "24");
    EXPECT_EQ(boxes.Texts(), QStringList{"You can only select less than 25 maps."});

    Click(f, IDC_ADD_ALL);
    EXPECT_EQ(boxes.Boxes().size(), 2u) << "one message per click";
    EXPECT_EQ(f.Items(kSelected).size(), 24);
}

TEST(SessionPageMaps, AddTakesTheHighlightedMapOrADoubleClickedOne) {
    PageFixture f;
    f.Create();
    f.ShowActive();
    Click(f, IDC_ADD);
    EXPECT_TRUE(f.Items(kSelected).isEmpty()) << "nothing highlighted, nothing added";

    auto* available = f.Find<QListWidget>(kAvailable);
    // The centre of row 3's rectangle is in viewport coordinates, because the viewport is the
    // widget that receives the mouse events.
    const QPoint at = available->visualItemRect(available->item(3)).center();
    // The single click highlights row 3 and the double click adds it; the following Add takes the
    // still highlighted row again, giving two copies.
    QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(available->viewport(), Qt::LeftButton, {}, at);
    Click(f, IDC_ADD);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {3, 3}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "2");
    EXPECT_EQ(f.HighlightedRow(kSelected), -1) << "a new item is not highlighted";
    EXPECT_FALSE(SelectedDetailsShown(f));

    // Each copy has its own counts.
    Highlight(f, kSelected, 1);
    // With item 1 highlighted, only its side-1 count changes; item 0, a copy of the same row,
    // keeps the catalog defaults.
    f.page.SetItemText(IDC_SEL_SIDE1_TICKETS, "300");
    EXPECT_EQ(Tickets(f, 2), (std::vector<Pair>{Defaults(f.era1, 3), {"300", Defaults(f.era1, 3).second}}));
}

TEST(SessionPageMaps, DeleteMovesTheLaterTicketsUp) {
    PageFixture f;
    f.Create();
    SelectWithOwnTickets(f, 5);
    ASSERT_EQ(Tickets(f, 5), OwnTickets({0, 1, 2, 3, 4}));

    Highlight(f, kSelected, 2);
    // Deleting item 2 of five moves the pairs of items 3 and 4 up one slot.
    Click(f, IDC_DELETE);
    EXPECT_EQ(f.Items(kSelected), Era1Names(f, {0, 1, 3, 4}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "4");
    // The pair behind the last item keeps its texts until a map is added there.
    EXPECT_EQ(Tickets(f, 5), OwnTickets({0, 1, 3, 4, 4}));
    EXPECT_EQ(f.HighlightedRow(kSelected), -1);
    // After the delete nothing is highlighted, yet the four detail controls stay visible with the
    // deleted item's texts, "12" on side 1.
    EXPECT_TRUE(SelectedDetailsShown(f));
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_TICKETS), "12");

    // With nothing highlighted, the still visible boxes change no pair, and Delete does nothing.
    f.page.SetItemText(IDC_SEL_SIDE1_TICKETS, "77");
    f.page.SetItemText(IDC_SEL_SIDE2_TICKETS, "5000");
    // Text set through SetItemText is cut to three digits just as typed text is, and with no item
    // highlighted it reaches no pair.
    EXPECT_EQ(f.Text(IDC_SEL_SIDE2_TICKETS), "500");
    Click(f, IDC_DELETE);
    EXPECT_EQ(Tickets(f, 5), OwnTickets({0, 1, 3, 4, 4}));
    EXPECT_EQ(f.Items(kSelected).size(), 4);

    // Removes the front item four times; the count label goes 3, 2, 1, 0 and the details hide only
    // when the list is empty.
    for (int left = 3; left >= 0; --left) {
        Highlight(f, kSelected, 0);
        Click(f, IDC_DELETE);
        EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), QString::number(left));
        EXPECT_EQ(SelectedDetailsShown(f), left > 0) << "hidden once the list is empty";
    }
    ASSERT_TRUE(f.page.AddCatalogRow(6));
    // Adding into slot 0 overwrites the stale ("10","20") pair with row 6's catalog defaults.
    EXPECT_EQ(Tickets(f, 1)[0], Defaults(f.era1, 6));
}

TEST(SessionPageMaps, DeleteAllEmptiesTheListAndTheStore) {
    PageFixture f;
    f.Create();
    SelectWithOwnTickets(f, 5);
    ASSERT_TRUE(SelectedDetailsShown(f));

    Click(f, IDC_DELETE_ALL);
    EXPECT_TRUE(f.Items(kSelected).isEmpty());
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "0");
    EXPECT_FALSE(SelectedDetailsShown(f));
    // A default-built vector of 24 pairs holds empty strings, so every stored pair must be
    // cleared, not only the five in use.
    EXPECT_EQ(Tickets(f, 24), std::vector<Pair>(24));
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "");
    EXPECT_EQ(f.session1.m_strMapArgs, "");
}

TEST(SessionPageMaps, TicketBoxesKeepNumbersBelowAThousand) {
    // Each case runs on each of the two boxes, on a fresh page whose highlighted item 1 is a copy
    // of catalog row 3.
    struct Case {
        const char* text;
        bool paste;        // all at once, else key by key
        const char* shown; // also what is stored and put on the command line
    };
    // Typed text stops at the third digit ("1234" gives "123") and typed non-digits are dropped
    // ("-5000" gives "500", " 12 " gives "12"). A paste holding any non-digit is refused whole,
    // while an all-digit paste still passes through the limit.
    const Case cases[] = {
        {"1234", false, "123"},  {"2000", false, "200"},   {"1000", false, "100"},    {"999", false, "999"},
        {"99999", false, "999"}, {"99999999999", true, "214"}, {"", false, ""},
        // Digits only: other keys are refused, and so is a paste that holds anything else. Blanks would
        // otherwise split the count into more words of the server's command line.
        {"1500x", false, "150"}, {"1500x", true, ""}, {"abc", false, ""}, {"-5000", false, "500"},
        {" 12 ", false, "12"},   {"100 /password x", false, "100"},
    };
    for (int id : {IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_TICKETS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + (c.paste ? " pasted " : " typed ") + c.text);
            PageFixture f;
            f.Create();
            ASSERT_TRUE(f.page.AddCatalogRow(0));
            ASSERT_TRUE(f.page.AddCatalogRow(3));
            Highlight(f, kSelected, 1);
            auto* box = f.page.GetDlgItemAs<QLineEdit>(id);
            box->clear();
            if (c.paste)
                box->insert(c.text);
            else
                QTest::keyClicks(box, c.text);
            EXPECT_EQ(box->text(), c.shown);
            // However characters were dropped or cut, the cursor is expected at the end of what
            // remains.
            EXPECT_EQ(box->cursorPosition(), box->text().size());

            Pair expected = Defaults(f.era1, 3);
            (id == IDC_SEL_SIDE1_TICKETS ? expected.first : expected.second) = c.shown;
            EXPECT_EQ(Tickets(f, 2), (std::vector<Pair>{Defaults(f.era1, 0), expected}));
            f.page.RebuildMapStrings();
            // Each item adds its code followed by its side-1 and side-2 counts, each ending in a
            // space; item 0 keeps row 0's "200 200".
            EXPECT_EQ(f.session1.m_strMapArgs, "cal1l 200 200 hes1d " + expected.first + " " + expected.second + " ");
        }
    }
}

// Counts of an add-on map reach the command line as read, until the map is shown in the boxes.
TEST(SessionPageMaps, LargeAddOnCountsAreCutWhenShown) {
    PageFixture f;
    // Appended before Create, so the page lists it as era-1 row 14, with counts over 999 that no
    // box could show.
    ASSERT_TRUE(f.era1.Append(MapEntry{"FJELL: ADDON ODW", "fje1l", "league:", "dominion:", "1500", "20000"}));
    f.Create();
    ASSERT_TRUE(f.page.AddCatalogRow(14));
    ASSERT_TRUE(f.page.AddCatalogRow(0));
    f.page.RebuildMapStrings();
    // Counts never shown in the boxes pass to the command line unchanged.
    EXPECT_EQ(f.session1.m_strMapArgs, "fje1l 1500 20000 cal1l 200 200 ");

    Highlight(f, kSelected, 0);
    // Highlighting shows "1500" as "150" and "20000" as "200", and the rebuild below shows that
    // the cut values replaced the stored pair.
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_TICKETS), "150");
    EXPECT_EQ(f.Text(IDC_SEL_SIDE2_TICKETS), "200");
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_LABEL), "league:");
    EXPECT_EQ(f.Text(IDC_SEL_SIDE2_LABEL), "dominion:");
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "fje1l cal1l ");
    EXPECT_EQ(f.session1.m_strMapArgs, "fje1l 150 200 cal1l 200 200 ");
}

TEST(SessionPageMaps, RotationMixesErasInListOrder) {
    PageFixture f;
    f.session1.m_strMaps = "stale ";
    f.session1.m_strMapArgs = "stale 1 1 ";
    f.Create();
    // After Create the stale strings in the record are replaced, here by empty ones since nothing
    // is selected.
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "");
    EXPECT_EQ(f.session1.m_strMapArgs, "");

    Highlight(f, kAvailable, 0);
    Click(f, IDC_ADD);
    Click(f, IDC_ERA2);
    EXPECT_EQ(f.page.GetEra(), MapEra::Era2);
    QStringList era2Names;
    for (int row = 0; row < f.era2.GetCount(); ++row)
        era2Names << f.Name(2, row);
    EXPECT_EQ(f.Items(kAvailable), era2Names);
    // Switching era swaps only the available list; the selected list can then hold maps of both
    // eras.
    EXPECT_EQ(f.Items(kSelected), QStringList{f.Name(1, 0)}) << "the selection stays";
    Highlight(f, kAvailable, 3);
    Click(f, IDC_ADD);

    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "cal1l nev1k ");
    // The codes follow selected-list order, whatever era each map came from, each with its own
    // counts.
    EXPECT_EQ(f.session1.m_strMapArgs, "cal1l 200 200 nev1k 200 220 ");

    Click(f, IDC_ERA1);
    EXPECT_EQ(f.page.GetEra(), MapEra::Era1);
    Highlight(f, kAvailable, 1);
    Click(f, IDC_ADD);
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "cal1l nev1k cal2l ");
}

// The available-map details stay through era changes; a click on the era already shown changes nothing.
TEST(SessionPageMaps, EraButtonsSwapOnlyTheAvailableList) {
    PageFixture f;
    f.Create();
    Highlight(f, kAvailable, 3);
    const std::vector<std::pair<int, QString>> heska = {{IDC_AVAIL_SIDE1_LABEL, "dominion:"},
                                                        {IDC_AVAIL_SIDE1_TICKETS, "250"},
                                                        {IDC_AVAIL_SIDE2_LABEL, "league:"},
                                                        {IDC_AVAIL_SIDE2_TICKETS, "250"}};
    for (const auto& [id, text] : heska) {
        EXPECT_EQ(f.Text(id), text) << id;
        EXPECT_FALSE(f.page.GetDlgItem(id)->isHidden()) << id;
    }

    // A click on the era already shown keeps the available list and its highlight.
    Click(f, IDC_ERA1);
    EXPECT_EQ(f.HighlightedRow(kAvailable), 3);

    Click(f, IDC_ERA2);
    // Switching era clears the highlight, but the available details keep row 3's texts until a new
    // row is highlighted.
    EXPECT_EQ(f.HighlightedRow(kAvailable), -1);
    for (const auto& [id, text] : heska) {
        EXPECT_EQ(f.Text(id), text) << id;
        EXPECT_FALSE(f.page.GetDlgItem(id)->isHidden()) << id;
    }
    Highlight(f, kAvailable, 3);
    EXPECT_EQ(f.Text(IDC_AVAIL_SIDE1_LABEL), "KSR:");
    EXPECT_EQ(f.Text(IDC_AVAIL_SIDE2_TICKETS), "220");
}

// A name held by rows of both eras stands for both codes, each with the item's counts; a name that is
// not valid UTF-8 (an add-on in the system code page) still finds its row.
TEST(SessionPageMaps, NamesAreLookedUpInEveryRow) {
    PageFixture f;
    // Era 2 gets a row sharing era-1 row 0's name under code "twin1"; era 1 gets row 14, whose
    // name is the one that is not valid UTF-8.
    ASSERT_TRUE(f.era2.Append(MapEntry{f.era1.GetEntry(0).m_strName, "twin1", "x:", "y:", "5", "6"}));
    ASSERT_TRUE(f.era1.Append(MapEntry{"FOR\xCA"
                                       "T ODW",
                                       "for1l", "a:", "b:", "300", "300"}));
    f.Create();
    ASSERT_TRUE(f.page.AddCatalogRow(0));
    ASSERT_TRUE(f.page.AddCatalogRow(14));
    f.page.RebuildMapStrings();
    // Item 0 produces both "cal1l" and "twin1", each with item 0's counts "200 200", not twin1's
    // own "5 6".
    EXPECT_EQ(f.session1.m_strMaps, "cal1l twin1 for1l ");
    EXPECT_EQ(f.session1.m_strMapArgs, "cal1l 200 200 twin1 200 200 for1l 300 300 ");

    Highlight(f, kSelected, 0);
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_LABEL), "x:") << "the later row's labels are the ones left shown";
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_TICKETS), "200");
    Highlight(f, kSelected, 1);
    EXPECT_EQ(f.Text(IDC_SEL_SIDE1_LABEL), "a:");
    EXPECT_EQ(f.Text(IDC_SEL_SIDE2_TICKETS), "300");
}

TEST(SessionPageMaps, EachPageKeepsItsOwnTickets) {
    PageFixture f;
    // A second page on the same catalogs but with its own record; it is created by EnsureCreated
    // because the fixture's Create handles only f.page.
    CSessionPage page2(f.era1, f.era2);
    page2.SetSettings(&f.session2);
    f.session1.m_strMaps = "cal1l ";
    f.session2.m_strMaps = "cal1l ";
    f.Create();
    page2.EnsureCreated();

    Highlight(f, kSelected, 0);
    // Both pages load "cal1l " as one selected item, but editing on the first page leaves the
    // second page's store and command line at the defaults.
    f.page.SetItemText(IDC_SEL_SIDE1_TICKETS, "999");
    EXPECT_EQ(f.page.GetTickets()[0].m_strSide1, "999");
    EXPECT_EQ(page2.GetTickets()[0].m_strSide1, "200");
    page2.RebuildMapStrings();
    EXPECT_EQ(f.session2.m_strMapArgs, "cal1l 200 200 ");
}

// Before its controls exist the page holds no rotation, so the stored one must survive.
TEST(SessionPageMaps, UncreatedPageLeavesTheStoredRotation) {
    PageFixture f;
    f.session1.m_strMaps = "cal1l ";
    // Before Create the rebuild writes nothing, so the stored "cal1l " survives; adding also
    // fails.
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "cal1l ");
    EXPECT_FALSE(f.page.AddCatalogRow(0));
    // Handlers run before the controls exist change nothing and do not crash.
    f.page.OnDeleteAll();
    f.page.OnSelChangeSelected();
    f.page.RebuildMapStrings();
    EXPECT_EQ(f.session1.m_strMaps, "cal1l ");
    EXPECT_FALSE(f.page.IsCreated());
}

} // namespace
