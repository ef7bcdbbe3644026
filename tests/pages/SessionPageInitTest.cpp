/*
 * Tests what the session page shows right after it is created from a stored session record. Each
 * test builds a fresh PageFixture, changes its record before Create, and then reads the controls
 * back through fixture helpers or the page's own item accessors. The cases cover default values,
 * out-of-range stored numbers, a stored map rotation, filling once, loading from an INI file, and
 * tab order. Values must be stored before creation, because later changes to the record are not
 * shown.
 */
#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "support/SessionPageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(SessionPageInit, FreshRecordShowsTheDefaults) {
    PageFixture f;
    f.Create();

    // The number labels and their sliders must agree on a fresh record.
    EXPECT_EQ(f.Text(IDC_MAX_PLAYERS_VALUE), "8");
    EXPECT_EQ(f.Text(IDC_AI_UNITS_VALUE), "16");
    EXPECT_EQ(f.Text(IDC_START_PLAYERS_VALUE), "2");
    EXPECT_EQ(f.Find<QSlider>("m_sldMaxPlayers")->value(), 8);
    EXPECT_EQ(f.Find<QSlider>("m_sldAIUnits")->value(), 16);
    EXPECT_EQ(f.Find<QSlider>("m_sldStartPlayers")->value(), 2);

    // Exactly one button of each group set.
    for (int id : {IDC_HEROES_OFF, IDC_TEAM_DAMAGE_ON, IDC_PLAYER_NAMES_ON, IDC_MEDIUM, IDC_AUTO_ASSIGN, IDC_ERA1})
        EXPECT_TRUE(f.Checked(id)) << id;
    // Covers the other button of each pair, the remaining difficulty and team choices, Era 2 and
    // the three check boxes, which all start cleared.
    for (int id : {IDC_HEROES_ON, IDC_TEAM_DAMAGE_OFF, IDC_PLAYER_NAMES_OFF, IDC_EASY, IDC_HARD, IDC_PLAYER_SELECT,
                   IDC_ERA2, IDC_LAN, IDC_AUTO_RESTART, IDC_RANDOM_ORDER})
        EXPECT_FALSE(f.Checked(id)) << id;

    auto* bandwidth = f.Find<QComboBox>("m_cmbBandwidth");
    const QStringList bandwidths = {"128K", "256K", "384K", "512K", "1Mbps", "2Mbps", "3Mbps+"};
    ASSERT_EQ(bandwidth->count(), bandwidths.size());
    // The seven entries in this order; a stored bandwidth is used as a position in this list.
    for (int i = 0; i < bandwidth->count(); ++i)
        EXPECT_EQ(bandwidth->itemText(i), bandwidths[i]);
    EXPECT_EQ(bandwidth->currentIndex(), 0);
    EXPECT_EQ(bandwidth->currentText(), "128K");

    EXPECT_EQ(f.Text(IDC_SPAWN_INVINCIBILITY), "0");
    EXPECT_EQ(f.Text(IDC_SESSION_NAME), "");
    EXPECT_EQ(f.Text(IDC_PASSWORD), "");
    EXPECT_EQ(f.Text(IDC_COMMAND_LINE), "");
    EXPECT_EQ(f.page.GetEra(), MapEra::Era1);

    QStringList era1Names;
    // The available list must list every era-1 catalog entry in catalog order, with none left out
    // and none added.
    for (int row = 0; row < f.era1.GetCount(); ++row)
        era1Names << f.Name(1, row);
    EXPECT_EQ(era1Names.size(), 14);
    EXPECT_EQ(f.Items("m_lstAvailableMaps"), era1Names);
    EXPECT_TRUE(f.Items("m_lstSelectedMaps").isEmpty());
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "0");

    // Not running: only Start is enabled.
    EXPECT_TRUE(f.page.IsDlgItemEnabled(IDC_START));
    EXPECT_FALSE(f.page.IsDlgItemEnabled(IDC_STOP));
    // The ticket labels and boxes stay hidden until a map in a list is selected.
    for (int id : {IDC_AVAIL_SIDE1_LABEL, IDC_AVAIL_SIDE1_TICKETS, IDC_AVAIL_SIDE2_LABEL, IDC_AVAIL_SIDE2_TICKETS,
                   IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_LABEL, IDC_SEL_SIDE2_TICKETS})
        EXPECT_TRUE(f.page.GetDlgItem(id)->isHidden()) << id;
}

TEST(SessionPageInit, StoredValuesAreShownAsTheControlsAllow) {
    struct Case {
        const char* label;
        std::function<void(CSessionSettings&)> store;
        std::function<void(PageFixture&)> check;
    };
    // Stored values beyond what a control can show: 5 and -1 both end up on Hard, and 7 counts as
    // On for Heroes.
    const Case cases[] = {
        {"difficulty 0 is Easy", [](auto& s) { s.m_nAIDifficulty = 0; },
         [](auto& f) { EXPECT_TRUE(f.Checked(IDC_EASY)); }},
        {"difficulty 5 is Hard", [](auto& s) { s.m_nAIDifficulty = 5; },
         [](auto& f) { EXPECT_TRUE(f.Checked(IDC_HARD)); }},
        {"difficulty -1 is Hard", [](auto& s) { s.m_nAIDifficulty = -1; },
         [](auto& f) { EXPECT_TRUE(f.Checked(IDC_HARD)); }},
        {"any non-zero switch is On",
         [](auto& s) {
             s.m_nHeroes = 7;
             s.m_nTeamDamage = 0;
             // A stored 0 selects Off for these switches, and Player Select for team selection.
             s.m_nShowPlayerName = 0;
             s.m_nTeamSelect = 0;
         },
         [](auto& f) {
             EXPECT_TRUE(f.Checked(IDC_HEROES_ON));
             EXPECT_TRUE(f.Checked(IDC_TEAM_DAMAGE_OFF));
             EXPECT_TRUE(f.Checked(IDC_PLAYER_NAMES_OFF));
             EXPECT_TRUE(f.Checked(IDC_PLAYER_SELECT));
         }},
        {"check boxes", [](auto& s) { s.m_nLan = s.m_nAutoRestart = s.m_nRandomOrder = 2; },
         [](auto& f) {
             EXPECT_TRUE(f.Checked(IDC_LAN));
             EXPECT_TRUE(f.Checked(IDC_AUTO_RESTART));
             EXPECT_TRUE(f.Checked(IDC_RANDOM_ORDER));
         }},
        {"spawn 15 shows 10", [](auto& s) { s.m_nSpawnInvincibility = 15; },
         [](auto& f) { EXPECT_EQ(f.Text(IDC_SPAWN_INVINCIBILITY), "10"); }},
        {"spawn 10 stays", [](auto& s) { s.m_nSpawnInvincibility = 10; },
         [](auto& f) { EXPECT_EQ(f.Text(IDC_SPAWN_INVINCIBILITY), "10"); }},
        {"negative spawn stays", [](auto& s) { s.m_nSpawnInvincibility = -3; },
         [](auto& f) { EXPECT_EQ(f.Text(IDC_SPAWN_INVINCIBILITY), "-3"); }},
        {"last bandwidth", [](auto& s) { s.m_nBandWidth = 6; },
         [](auto& f) { EXPECT_EQ(f.template Find<QComboBox>("m_cmbBandwidth")->currentText(), "3Mbps+"); }},
        {"bandwidth 7 selects nothing", [](auto& s) { s.m_nBandWidth = 7; },
         [](auto& f) { EXPECT_EQ(f.template Find<QComboBox>("m_cmbBandwidth")->currentIndex(), -1); }},
        {"bandwidth -1 selects nothing", [](auto& s) { s.m_nBandWidth = -1; },
         [](auto& f) { EXPECT_EQ(f.template Find<QComboBox>("m_cmbBandwidth")->currentIndex(), -1); }},
        {"labels show stored numbers, thumbs stop at the range",
         [](auto& s) {
             // The labels show the raw values, while the sliders stop at their range of 0 to 50:
             // 100 and 60 become 50, and -4 becomes 0.
             s.m_nMaxPlayers = 100;
             s.m_nAIUnits = -4;
             s.m_nStartPlayers = 60;
         },
         [](auto& f) {
             EXPECT_EQ(f.Text(IDC_MAX_PLAYERS_VALUE), "100");
             EXPECT_EQ(f.Text(IDC_AI_UNITS_VALUE), "-4");
             EXPECT_EQ(f.Text(IDC_START_PLAYERS_VALUE), "60");
             EXPECT_EQ(f.template Find<QSlider>("m_sldMaxPlayers")->value(), 50);
             EXPECT_EQ(f.template Find<QSlider>("m_sldAIUnits")->value(), 0);
             EXPECT_EQ(f.template Find<QSlider>("m_sldStartPlayers")->value(), 50);
         }},
        {"more to start than allowed is shown as stored",
         [](auto& s) {
             // The start slider is not limited by the player maximum, so 10 stays above 4.
             s.m_nMaxPlayers = 4;
             s.m_nStartPlayers = 10;
         },
         [](auto& f) {
             EXPECT_EQ(f.Text(IDC_START_PLAYERS_VALUE), "10");
             EXPECT_EQ(f.template Find<QSlider>("m_sldStartPlayers")->value(), 10);
             EXPECT_EQ(f.template Find<QSlider>("m_sldMaxPlayers")->value(), 4);
         }},
        {"session name", [](auto& s) { s.m_strSessionName = "a rather long session name"; },
         [](auto& f) { EXPECT_EQ(f.Text(IDC_SESSION_NAME), "a rather long session name"); }},
        {"password shown masked", [](auto& s) { s.m_strPassword = "secret"; },
         [](auto& f) {
             EXPECT_EQ(f.Text(IDC_PASSWORD), "secret");
             EXPECT_EQ(f.template Find<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture for each case keeps one case's stored values from leaking into the next;
        // SCOPED_TRACE names the failing case.
        PageFixture f;
        c.store(f.session1);
        f.Create();
        c.check(f);
    }
}

// Which maps a stored rotation selects is the core's rule; the page shows them, their count and their tickets.
TEST(SessionPageInit, StoredRotationFillsTheListWithItsTickets) {
    PageFixture f;
    // A double space and an unknown name. The unknown name is dropped, and the two known ones keep
    // the stored order even though they come from different eras.
    f.session1.m_strMaps = "nev1k cal1l  nosuchmap";
    f.Create();
    EXPECT_EQ(f.Items("m_lstSelectedMaps"), (QStringList{f.Name(2, 3), f.Name(1, 0)}));
    EXPECT_EQ(f.Text(IDC_SELECTED_COUNT), "2");
    const auto& tickets = f.page.GetTickets();
    // The first slot holds the first selected map's ticket values. The second slot is checked
    // against the era-1 catalog entry the map comes from.
    EXPECT_EQ(tickets[0].m_strSide1, "200");
    EXPECT_EQ(tickets[0].m_strSide2, "220");
    EXPECT_EQ(tickets[1].m_strSide1, f.era1.GetEntry(0).m_strSide1Tickets);
    EXPECT_EQ(tickets[1].m_strSide2, f.era1.GetEntry(0).m_strSide2Tickets);
    // Slots past the selected maps exist but are empty.
    EXPECT_TRUE(tickets[2].m_strSide1.empty());
}

TEST(SessionPageInit, ControlsAppearOnlyWhenCreatedAndAreFilledOnce) {
    PageFixture f;
    EXPECT_FALSE(f.page.IsCreated());
    // Before Create there are no child widgets, and item lookups return nullptr.
    EXPECT_TRUE(f.page.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(f.page.GetDlgItem(IDC_START), nullptr);

    f.Create();
    ASSERT_TRUE(f.page.IsCreated());
    // An edit is made, then the record changes, then EnsureCreated runs again. The edit survives
    // and the available list still has 14 rows, so a second call neither refills nor duplicates
    // anything.
    f.page.SetItemText(IDC_SESSION_NAME, "edited");
    f.session1.m_strSessionName = "changed later";
    f.page.EnsureCreated();
    EXPECT_EQ(f.Text(IDC_SESSION_NAME), "edited");
    EXPECT_EQ(f.Items("m_lstAvailableMaps").size(), 14);
}

TEST(SessionPageInit, SetSettingsLoadsTheRecordFromTheIniFile) {
    SessionFixture f;
    // SPAWN_INVIC=15 must show as 10. Of the two MAPS names, only one is expected to match, which
    // gives a count of 1.
    WriteFile(f.IniPath(), "[SESSION1]\nSESSION_NAME=Night Games\nAI_DIFFICULTY=5\nSPAWN_INVIC=15\nMAPS=cal1l  xx9 \n");
    CSessionSettings record(1, f.era1, f.era2);
    record.SetAppName("tarnwick");
    CSessionPage page(f.era1, f.era2);
    // A null record is accepted and simply stored.
    page.SetSettings(nullptr);
    EXPECT_EQ(page.GetSettings(), nullptr);
    page.SetSettings(&record);
    EXPECT_EQ(page.GetSettings(), &record);
    // The name is already in the record before the page is created, so SetSettings reads the INI
    // file straight away.
    EXPECT_EQ(record.m_strSessionName, "Night Games");

    page.EnsureCreated();
    EXPECT_EQ(page.GetItemText(IDC_SESSION_NAME), "Night Games");
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_HARD));
    EXPECT_EQ(page.GetItemText(IDC_SPAWN_INVINCIBILITY), "10");
    EXPECT_EQ(page.GetItemText(IDC_SELECTED_COUNT), "1");
    // Initialisation writes nothing back.
    EXPECT_EQ(record.m_nSpawnInvincibility, 15);
}

// Tab goes through the groups from top to bottom and through each group down its columns, left to right;
// each option-button group is one stop, at its set button.
TEST(SessionPageInit, TabOrderFollowsThePage) {
    PageFixture f;
    f.Create();
    // Adds one map to the selected list and selects it, so that the ticket boxes for selected maps
    // are visible and take part in tab order.
    f.page.AddCatalogRow(0);
    f.Find<QListWidget>("m_lstSelectedMaps")->setCurrentRow(0); // shows the ticket boxes
    // Running state swaps which of Start and Stop can take focus.
    f.page.SetRunningState(true);                                // Stop enabled, Start not
    QStringList order;
    QWidget* w = f.Find<QLineEdit>("m_edtSessionName");
    // Walks the focus chain from the session name and keeps direct children that take Tab focus
    // and are enabled and visible. The 100-step cap ends the loop if the chain never comes back to
    // where it started.
    for (QWidget* start = w; order.size() < 100;) {
        if (w->parentWidget() == &f.page && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden())
            order << w->objectName();
        w = w->nextInFocusChain();
        if (w == start)
            break;
    }
    // Only the set button of each option group appears in the list, so the page must keep
    // unchecked buttons out of the Tab stops that pass the filter.
    const QStringList expected = {
        "m_edtSessionName",   "edtPassword",                                                 // Session ID
        "m_sldMaxPlayers",    "m_sldAIUnits",         "m_sldStartPlayers", "m_edtSpawnInvincibility",
        "radHeroesOff",       "radTeamDamageOn",      "radPlayerNamesOn",  "radMedium", "radAutoAssign",
        "radEra1",            "m_lstAvailableMaps",                                          // Map Choices
        "btnAdd",             "btnAddAll",            "btnDelete",         "btnDeleteAll",
        "chkRandomOrder",     "m_lstSelectedMaps",    "m_edtSelSide1Tickets", "m_edtSelSide2Tickets",
        "m_cmbBandwidth",     "m_chkLan",                                                    // Network Options
        "m_chkAutoRestart",   "m_btnStop",                                                   // Server Start
        "m_stCommandLine"};
    // Start is missing because it is disabled, and the ticket boxes for available maps are missing
    // because they stay hidden.
    EXPECT_EQ(order, expected);
}

} // namespace
