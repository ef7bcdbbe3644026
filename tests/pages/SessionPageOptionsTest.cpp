/*
 * Tests the option controls of the session page and ReadControlsIntoRecord, which copies them into
 * the CSessionSettings record. The controls covered are the max-players, start-players and
 * AI-units sliders with their value labels, the coupling that keeps start players at or below max
 * players, the spawn-invincibility box, the button groups, the bandwidth combo and the password.
 * Options, OptionsOf and Store move the record's option fields as one comparable value, so table
 * cases can set and compare all of them at once. Each case builds a fresh PageFixture, stores
 * values in session1 before Create so initialisation shows them, acts on widgets, and checks the
 * widgets or the record after the read-back.
 */
#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "support/SessionPageFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The option fields of a record, in the order the read-back copies them.
struct Options {
    // Field order must match OptionsOf and Store, because the cases below fill Options by position
    // in braces.
    int maxPlayers, startPlayers, aiUnits, heroes, teamDamage, playerNames, difficulty, teamSelect, autoRestart, lan,
        spawn, randomOrder, bandwidth;
    bool operator==(const Options&) const = default;
};

// Lets gtest print a mismatched Options field by field instead of as raw bytes.
void PrintTo(const Options& o, std::ostream* os) {
    *os << "{players " << o.maxPlayers << '/' << o.startPlayers << ", ai " << o.aiUnits << ", heroes " << o.heroes
        << ", damage " << o.teamDamage << ", names " << o.playerNames << ", difficulty " << o.difficulty << ", team "
        << o.teamSelect << ", restart " << o.autoRestart << ", lan " << o.lan << ", spawn " << o.spawn << ", random "
        << o.randomOrder << ", bandwidth " << o.bandwidth << '}';
}

Options OptionsOf(const CSessionSettings& s) {
    return {s.m_nMaxPlayers,         s.m_nStartPlayers, s.m_nAIUnits,    s.m_nHeroes,      s.m_nTeamDamage,
            s.m_nShowPlayerName,     s.m_nAIDifficulty, s.m_nTeamSelect, s.m_nAutoRestart, s.m_nLan,
            s.m_nSpawnInvincibility, s.m_nRandomOrder,  s.m_nBandWidth};
}

void Store(const Options& o, CSessionSettings& s) {
    s.m_nMaxPlayers = o.maxPlayers;
    s.m_nStartPlayers = o.startPlayers;
    s.m_nAIUnits = o.aiUnits;
    s.m_nHeroes = o.heroes;
    s.m_nTeamDamage = o.teamDamage;
    s.m_nShowPlayerName = o.playerNames;
    s.m_nAIDifficulty = o.difficulty;
    s.m_nTeamSelect = o.teamSelect;
    s.m_nAutoRestart = o.autoRestart;
    s.m_nLan = o.lan;
    s.m_nSpawnInvincibility = o.spawn;
    s.m_nRandomOrder = o.randomOrder;
    s.m_nBandWidth = o.bandwidth;
}

// Positions of the three sliders and the labels beside them, which must always agree after a move.
void ExpectSliders(PageFixture& f, int maxPlayers, int startPlayers, int aiUnits) {
    EXPECT_EQ(f.Find<QSlider>("m_sldMaxPlayers")->value(), maxPlayers);
    EXPECT_EQ(f.Find<QSlider>("m_sldStartPlayers")->value(), startPlayers);
    EXPECT_EQ(f.Find<QSlider>("m_sldAIUnits")->value(), aiUnits);
    EXPECT_EQ(f.Text(IDC_MAX_PLAYERS_VALUE), QString::number(maxPlayers));
    EXPECT_EQ(f.Text(IDC_START_PLAYERS_VALUE), QString::number(startPlayers));
    EXPECT_EQ(f.Text(IDC_AI_UNITS_VALUE), QString::number(aiUnits));
}

TEST(SessionPageOptions, MinimumToStartFollowsMaximumOneWay) {
    struct Move {
        const char* slider;
        int position;
    };
    struct Case {
        const char* label;
        int storedMax, storedStart;
        std::vector<Move> moves;
        int maxPlayers, startPlayers, aiUnits;
    };
    // Start can never exceed max: raising start above max snaps it back, and lowering max below
    // start pulls start down, but raising max again leaves start where it is. Max stops at 2 while
    // start can reach 0, and AI units move without coupling.
    const Case cases[] = {
        {"start above max snaps back", 2, 2, {{"m_sldStartPlayers", 10}}, 2, 2, 16},
        {"max below start pulls it down", 8, 6, {{"m_sldMaxPlayers", 4}}, 4, 4, 16},
        {"max back up leaves start", 8, 6, {{"m_sldMaxPlayers", 4}, {"m_sldMaxPlayers", 8}}, 8, 4, 16},
        {"start below max changes nothing else", 8, 6, {{"m_sldStartPlayers", 3}}, 8, 3, 16},
        {"start reaches 0, max stops at 2", 8, 6, {{"m_sldStartPlayers", 0}, {"m_sldMaxPlayers", 0}}, 2, 0, 16},
        {"AI units are free", 8, 6, {{"m_sldAIUnits", 32}}, 8, 6, 32},
        // Stored as more to start than allowed; any first move applies the coupling.
        {"first move of another slider couples", 4, 10, {{"m_sldAIUnits", 5}}, 4, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PageFixture f;
        f.session1.m_nMaxPlayers = c.storedMax;
        f.session1.m_nStartPlayers = c.storedStart;
        f.Create();
        for (const Move& m : c.moves)
            f.Find<QSlider>(m.slider)->setSliderPosition(m.position);
        ExpectSliders(f, c.maxPlayers, c.startPlayers, c.aiUnits);
    }
}

TEST(SessionPageOptions, EveryKeyMovesASliderAndItsLabelAtOnce) {
    PageFixture f;
    f.session1.m_nMaxPlayers = 8;
    f.session1.m_nStartPlayers = 6;
    f.Create();
    f.ShowActive();

    struct Step {
        const char* slider;
        Qt::Key key;
        int maxPlayers, startPlayers, aiUnits;
    };
    // Single steps are 1 and page steps 10 (AI 16 goes to 17 with Right, then to 7 with PageDown).
    // The ranges are 0..32 for AI units and 2..50 for max players. Home on max pulls start from 6
    // down to 2, and End on start stops at the current max of 40.
    const Step steps[] = {
        {"m_sldAIUnits", Qt::Key_Right, 8, 6, 17},       {"m_sldAIUnits", Qt::Key_PageDown, 8, 6, 7},
        {"m_sldAIUnits", Qt::Key_End, 8, 6, 32},         {"m_sldAIUnits", Qt::Key_Home, 8, 6, 0},
        {"m_sldMaxPlayers", Qt::Key_Left, 7, 6, 0},      {"m_sldMaxPlayers", Qt::Key_Home, 2, 2, 0},
        {"m_sldMaxPlayers", Qt::Key_PageUp, 12, 2, 0},   {"m_sldMaxPlayers", Qt::Key_End, 50, 2, 0},
        {"m_sldMaxPlayers", Qt::Key_PageDown, 40, 2, 0}, {"m_sldStartPlayers", Qt::Key_End, 40, 40, 0},
        {"m_sldStartPlayers", Qt::Key_Down, 40, 39, 0},  {"m_sldStartPlayers", Qt::Key_Home, 40, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.slider) + " key " + std::to_string(s.key));
        auto* slider = f.Find<QSlider>(s.slider);
        slider->setFocus();
        QTest::keyClick(slider, s.key);
        ExpectSliders(f, s.maxPlayers, s.startPlayers, s.aiUnits);
    }
}

// Stored counts beyond the sliders' ranges are shown as stored until the operator acts on a slider. Any
// action counts, also one that leaves the thumb where it is: a click on the thumb, End at the end.
TEST(SessionPageOptions, EveryScrollNotificationUpdatesLabelsAndCoupling) {
    for (const char* action : {"End", "thumb click"}) {
        SCOPED_TRACE(action);
        PageFixture f;
        f.session1.m_nMaxPlayers = 60;
        f.session1.m_nStartPlayers = 70;
        f.Create();
        f.ShowActive();
        auto* slider = f.Find<QSlider>("m_sldMaxPlayers");
        // Stored 60 and 70 put the thumb at its maximum of 50, while the labels still show the
        // stored numbers.
        ASSERT_EQ(slider->value(), 50);
        EXPECT_EQ(f.Text(IDC_MAX_PLAYERS_VALUE), "60");
        EXPECT_EQ(f.Text(IDC_START_PLAYERS_VALUE), "70");
        slider->setFocus();
        if (std::string(action) == "End") {
            QTest::keyClick(slider, Qt::Key_End);
        } else {
            // Builds a style option matching the slider so the style can report where the thumb is
            // drawn, which becomes the click point.
            QStyleOptionSlider opt;
            opt.initFrom(slider);
            opt.orientation = slider->orientation();
            opt.minimum = slider->minimum();
            opt.maximum = slider->maximum();
            opt.sliderPosition = opt.sliderValue = slider->value();
            const QPoint thumb =
                slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider).center();
            QTest::mouseClick(slider, Qt::LeftButton, {}, thumb);
        }
        EXPECT_EQ(slider->value(), 50);
        // Even with the thumb left at 50, the action updates the labels and pulls start down to
        // max, giving 50 and 50.
        ExpectSliders(f, 50, 50, 16);
    }
}

// The label follows the thumb while it is dragged, not only when it is let go.
TEST(SessionPageOptions, DraggingAndClickingTheChannelUpdateTheLabel) {
    PageFixture f;
    f.Create();
    f.ShowActive();
    auto* slider = f.Find<QSlider>("m_sldAIUnits");
    // xOf maps a value to the x of the thumb's centre: the style spreads the range over the width
    // minus the thumb length, and half a thumb is added back.
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    auto xOf = [&](int value) {
        return handle / 2 +
               QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, slider->width() - handle);
    };
    const int y = slider->height() / 2;

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xOf(16), y));
    QTest::mouseMove(slider, QPoint(xOf(32), y));
    // While the button is still held, the value and the label already read 32.
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_EQ(slider->value(), 32);
    EXPECT_EQ(f.Text(IDC_AI_UNITS_VALUE), "32");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xOf(32), y));

    // A click in the channel near the left end moves the value down by some amount; the label only
    // has to match whatever value results.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_LT(slider->value(), 32);
    EXPECT_EQ(f.Text(IDC_AI_UNITS_VALUE), QString::number(slider->value()));
}

TEST(SessionPageOptions, SpawnBoxIsBoundedAboveOnly) {
    struct Case {
        const char* label;
        QString before; // set by the program
        QString typed;
        bool paste;
        QString shown;
        int readBack;
    };
    // The box accepts keyboard digits only and caps the shown number at 10, with no lower bound:
    // "15" set by the program also shows "10". Text the program sets with a sign or words stays as
    // set, and the read-back takes its number, so "-3" gives -3, "7 seconds" gives 7 and an empty
    // box gives 0.
    const Case cases[] = {
        {"first digit", "", "1", false, "1", 1},
        {"second digit passes 10", "1", "5", false, "10", 10},
        {"typed 0012", "", "0012", false, "10", 10},
        {"10 stays", "", "10", false, "10", 10},
        {"a third digit", "10", "0", false, "10", 10},
        {"pasted at once", "", "25", true, "10", 10},
        {"set by the program", "15", "", false, "10", 10},
        {"empty", "", "", false, "", 0},
        // The box takes digits only from the keyboard; what the program shows is read as it stands.
        {"a typed sign is refused", "", "-3", false, "3", 3},
        {"typed words are refused", "", "7 seconds", false, "7", 7},
        {"no digits typed", "", "abc", false, "", 0},
        {"a pasted blank refuses the paste", "4", " +9", true, "4", 4},
        {"negative set by the program stays", "-3", "", false, "-3", -3},
        {"words set by the program stay", "7 seconds", "", false, "7 seconds", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PageFixture f;
        f.Create();
        f.ShowActive();
        auto* box = f.Find<QLineEdit>("m_edtSpawnInvincibility");
        // The program's text is set first and the cursor is moved to its end without selecting, so
        // typed text appends rather than replaces.
        box->setText(c.before);
        box->setFocus();
        box->end(false);
        if (c.paste)
            box->insert(c.typed);
        else
            QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->cursorPosition(), box->text().size());
        f.page.ReadControlsIntoRecord();
        EXPECT_EQ(f.session1.m_nSpawnInvincibility, c.readBack);
    }
}

// What initialisation shows, the read-back gives back; values the controls cannot show come back as
// the controls show them.
TEST(SessionPageOptions, ReadBackReturnsWhatTheControlsShow) {
    struct Case {
        const char* label;
        Options stored;
        Options readBack;
    };
    // Out-of-range stored values come back as the controls show them: 100 players as 50, -1 as 0
    // and 40 AI units as 32. Switches stored as other nonzero values come back as 1 (-2 team
    // damage included), difficulty 5 as 2, spawn 15 as 10, and bandwidth 9 as -1.
    const Case cases[] = {
        {"in range", {12, 5, 3, 1, 0, 0, 0, 0, 1, 1, 4, 1, 4}, {12, 5, 3, 1, 0, 0, 0, 0, 1, 1, 4, 1, 4}},
        {"the other way", {50, 0, 32, 0, 1, 1, 1, 1, 0, 0, 10, 0, 6}, {50, 0, 32, 0, 1, 1, 1, 1, 0, 0, 10, 0, 6}},
        {"hard", {2, 2, 0, 0, 0, 0, 2, 0, 0, 0, -3, 0, 0}, {2, 2, 0, 0, 0, 0, 2, 0, 0, 0, -3, 0, 0}},
        {"out of range", {100, -1, 40, 7, -2, 9, 5, 3, 4, 5, 15, 6, 9}, {50, 0, 32, 1, 1, 1, 2, 1, 1, 1, 10, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PageFixture f;
        Store(c.stored, f.session1);
        f.Create();
        f.page.ReadControlsIntoRecord();
        EXPECT_EQ(OptionsOf(f.session1), c.readBack);
    }
}

TEST(SessionPageOptions, ReadBackOfOperatorChanges) {
    struct Case {
        const char* label;
        std::function<void(PageFixture&)> change;
        std::function<void(const CSessionSettings&)> check;
    };
    // Each case changes one control group on a freshly created page, then checks the read-back.
    // Unchecking Medium with no difficulty button set reads as 2, and Easy reads as 0.
    const Case cases[] = {
        {"no difficulty button set is Hard", [](auto& f) { f.page.CheckDlgButton(IDC_MEDIUM, false); },
         [](auto& s) { EXPECT_EQ(s.m_nAIDifficulty, 2); }},
        {"Easy", [](auto& f) { f.page.CheckDlgButton(IDC_EASY, true); },
         [](auto& s) { EXPECT_EQ(s.m_nAIDifficulty, 0); }},
        {"switches flipped",
         [](auto& f) {
             // Checking the opposite button of each pair flips every switch; team damage, player
             // names and player selection then read 0, the rest 1.
             for (int id : {IDC_HEROES_ON, IDC_TEAM_DAMAGE_OFF, IDC_PLAYER_NAMES_OFF, IDC_PLAYER_SELECT, IDC_LAN,
                            IDC_RANDOM_ORDER, IDC_AUTO_RESTART})
                 f.page.CheckDlgButton(id, true);
         },
         [](auto& s) {
             EXPECT_EQ(s.m_nHeroes, 1);
             EXPECT_EQ(s.m_nTeamDamage, 0);
             EXPECT_EQ(s.m_nShowPlayerName, 0);
             EXPECT_EQ(s.m_nTeamSelect, 0);
             EXPECT_EQ(s.m_nLan, 1);
             EXPECT_EQ(s.m_nRandomOrder, 1);
             EXPECT_EQ(s.m_nAutoRestart, 1);
         }},
        {"no bandwidth selected", [](auto& f) { f.template Find<QComboBox>("m_cmbBandwidth")->setCurrentIndex(-1); },
         [](auto& s) { EXPECT_EQ(s.m_nBandWidth, -1); }},
        {"bandwidth picked", [](auto& f) { f.template Find<QComboBox>("m_cmbBandwidth")->setCurrentIndex(5); },
         [](auto& s) { EXPECT_EQ(s.m_nBandWidth, 5); }},
        {"bandwidth cannot be typed: a drop-down list without an edit field",
         [](auto& f) {
             // The combo is not editable, so setEditText leaves the chosen index at 3 and the
             // typed word never reaches the record.
             auto* combo = f.template Find<QComboBox>("m_cmbBandwidth");
             EXPECT_FALSE(combo->isEditable());
             combo->setCurrentIndex(3);
             combo->setEditText("fast");
         },
         [](auto& s) { EXPECT_EQ(s.m_nBandWidth, 3); }},
        {"password from the page's data",
         [](auto& f) {
             // The password is put in its box and pulled with UpdateData(true) before the
             // read-back, which then carries it into the record.
             f.page.SetItemText(IDC_PASSWORD, "s3cret word");
             f.page.UpdateData(true);
         },
         [](auto& s) { EXPECT_EQ(s.m_strPassword, "s3cret word"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PageFixture f;
        f.Create();
        c.change(f);
        f.page.ReadControlsIntoRecord();
        c.check(f.session1);
    }
}

// Editing leaves the record and the INI file alone; only the read-back copies the controls.
TEST(SessionPageOptions, EditingWritesNothingUntilReadBack) {
    PageFixture f;
    f.Create();
    // Snapshot of the INI file as it stands after Create, compared again at the end.
    const std::string ini = ReadFile(f.IniPath());
    f.Find<QSlider>("m_sldMaxPlayers")->setSliderPosition(20);
    f.Find<QLineEdit>("m_edtSpawnInvincibility")->setText("5");
    // Moving the slider and editing the box leave the record at the fixture's stored 8 and 0.
    EXPECT_EQ(f.session1.m_nMaxPlayers, 8);
    EXPECT_EQ(f.session1.m_nSpawnInvincibility, 0);
    f.page.ReadControlsIntoRecord();
    EXPECT_EQ(f.session1.m_nMaxPlayers, 20);
    EXPECT_EQ(f.session1.m_nSpawnInvincibility, 5);
    // Even after the read-back has changed the record, the INI file is byte for byte unchanged.
    EXPECT_EQ(ReadFile(f.IniPath()), ini);
}

} // namespace
