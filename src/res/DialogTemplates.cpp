/*
 * Lays out the program's three dialogs as constant tables of controls, each handed out by a
 * function that pairs its table with a resource id, a title and a size. A row gives a control id
 * (-1 for rows without one), a kind, its starting text, four position and size numbers, style
 * flags, an option-group number and a name; many labels also end with the id of the control they
 * stand beside. Option buttons sharing a kGroup number form one exclusive set, and the session tab
 * order names only the first button of each set.
 */
#include "res/DialogTemplates.h"

#include "res/Resource.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Only the OK button and the working-folder view carry ids here. Against the 235 x 72 box, OK
// spans x 178 to 228 and the folder view x 40 to 228, so both share one right edge 7 inside the
// box, and the view ends at y 66.
constexpr DialogItem kAboutItems[] = {
    {-1, K::Icon, "", 11, 17, 20, 20, S::kNone, 0, "iconAbout"},
    {-1, K::Static, "Tarnwick Version 1.0", 40, 10, 119, 8, S::kNoPrefix, 0, "stVersion"},
    {-1, K::Static, "Copyright (C) 2026", 40, 25, 119, 8, S::kNone, 0, "stCopyright"},
    {IDC_OK, K::PushButton, "OK", 178, 7, 50, 16, S::kDefault, 0, "btnOk"},
    // Where this run keeps its settings and looks for the server program; the operator may copy it.
    {-1, K::Static, "Working folder:", 40, 40, 60, 8, S::kNone, 0, "stWorkingFolder", IDC_WORKING_FOLDER},
    {IDC_WORKING_FOLDER, K::TextView, "", 40, 50, 188, 16, S::kNone, 0, "txtWorkingFolder"},
};

// In the layout's own row order; the keyboard follows kSessionTabOrder. Rows without a name get "<kind>_<row>". The value labels beside the sliders and the
// ticket labels and counts are wider than the layout was first drawn with, so that "100" or "dominion:"
// is not cut off; the value labels grow to the left, keeping their right edge.
constexpr DialogItem kSessionItems[] = {
    {-1, K::GroupBox, "Session ID", 7, 7, 378, 33, S::kStretchWidth},
    {-1, K::Static, "Session Name (14 characters max) :", 20, 21, 116, 8, S::kRight, 0, nullptr, IDC_SESSION_NAME},
    {-1, K::Static, "Password:", 246, 21, 44, 8, S::kRight, 0, nullptr, IDC_PASSWORD},
    {IDC_SESSION_NAME, K::Edit, "", 141, 18, 96, 13, S::kNone, 0, "m_edtSessionName"},
    {IDC_PASSWORD, K::Edit, "", 294, 18, 76, 13, S::kPassword, 0, "edtPassword"},
    {-1, K::GroupBox, "Gameplay Options", 7, 46, 378, 105, S::kStretchWidth},
    {-1, K::Static, "Max Number Players:", 16, 62, 70, 8, S::kRight, 0, nullptr, IDC_MAX_PLAYERS},
    {IDC_MAX_PLAYERS, K::Slider, "", 105, 58, 100, 15, S::kNone, 0, "m_sldMaxPlayers"},
    {IDC_MAX_PLAYERS_VALUE, K::Static, "8", 89, 62, 12, 8, S::kRight, 0, "m_stMaxPlayers"},
    {-1, K::Static, "AI Units Per Team:", 16, 83, 70, 8, S::kRight, 0, nullptr, IDC_AI_UNITS},
    {IDC_AI_UNITS, K::Slider, "", 105, 79, 100, 15, S::kNone, 0, "m_sldAIUnits"},
    {IDC_AI_UNITS_VALUE, K::Static, "16", 89, 83, 12, 8, S::kRight, 0, "m_stAIUnits"},
    {-1, K::Static, "Min Players to Start:", 16, 102, 70, 8, S::kRight, 0, nullptr, IDC_START_PLAYERS},
    {IDC_START_PLAYERS, K::Slider, "", 105, 99, 100, 15, S::kNone, 0, "m_sldStartPlayers"},
    {IDC_START_PLAYERS_VALUE, K::Static, "2", 89, 102, 12, 8, S::kRight, 0, "m_stStartPlayers"},
    {IDC_HEROES_ON, K::RadioButton, "On", 302, 60, 25, 10, S::kNone, kGroupHeroes, "radHeroesOn"},
    {IDC_HEROES_OFF, K::RadioButton, "Off", 352, 60, 27, 10, S::kNone, kGroupHeroes, "radHeroesOff"},
    {-1, K::Static, "Heroes:", 254, 60, 31, 10, S::kRight, 0, nullptr, IDC_HEROES_ON},
    {IDC_TEAM_DAMAGE_ON, K::RadioButton, "On", 301, 78, 25, 10, S::kNone, kGroupTeamDamage, "radTeamDamageOn"},
    {IDC_TEAM_DAMAGE_OFF, K::RadioButton, "Off", 351, 78, 27, 10, S::kNone, kGroupTeamDamage, "radTeamDamageOff"},
    {-1, K::Static, "Team Damage:", 217, 78, 67, 10, S::kRight, 0, nullptr, IDC_TEAM_DAMAGE_ON},
    {IDC_PLAYER_NAMES_ON, K::RadioButton, "On", 301, 96, 25, 10, S::kNone, kGroupPlayerNames, "radPlayerNamesOn"},
    {IDC_PLAYER_NAMES_OFF, K::RadioButton, "Off", 351, 96, 27, 10, S::kNone, kGroupPlayerNames, "radPlayerNamesOff"},
    {-1, K::Static, "Show Player Names:", 217, 96, 67, 10, S::kRight, 0, nullptr, IDC_PLAYER_NAMES_ON},
    {IDC_EASY, K::RadioButton, "Easy", 259, 115, 31, 10, S::kNone, kGroupDifficulty, "radEasy"},
    {IDC_MEDIUM, K::RadioButton, "Medium", 299, 115, 40, 10, S::kNone, kGroupDifficulty, "radMedium"},
    {IDC_HARD, K::RadioButton, "Hard", 345, 115, 31, 10, S::kNone, kGroupDifficulty, "radHard"},
    {-1, K::Static, "AI Difficulty:", 204, 115, 44, 10, S::kRight, 0, nullptr, IDC_EASY},
    {IDC_AUTO_ASSIGN, K::RadioButton, "Auto Assign", 256, 133, 51, 10, S::kNone, kGroupTeamSelect, "radAutoAssign"},
    {IDC_PLAYER_SELECT, K::RadioButton, "Player Select", 320, 133, 55, 10, S::kNone, kGroupTeamSelect,
     "radPlayerSelect"},
    {-1, K::Static, "Team Selection:", 175, 133, 67, 10, S::kRight, 0, nullptr, IDC_AUTO_ASSIGN},
    {-1, K::GroupBox, "Map Choices", 7, 157, 378, 132, S::kStretchWidth},
    {IDC_ERA1, K::RadioButton, "Old Dominion Diro", 14, 169, 85, 10, S::kNone, kGroupEra, "radEra1"},
    {IDC_ERA2, K::RadioButton, "Drone Diro", 126, 169, 50, 10, S::kNone, kGroupEra, "radEra2"},
    {IDC_AVAILABLE_MAPS, K::ListBox, "", 14, 179, 160, 77, S::kNone, 0, "m_lstAvailableMaps"},
    {-1, K::Static, "Selected Maps:", 219, 169, 51, 8, S::kNone, 0, nullptr, IDC_SELECTED_MAPS},
    {IDC_ADD, K::PushButton, "Add", 178, 180, 37, 14, S::kNone, 0, "btnAdd"},
    {IDC_ADD_ALL, K::PushButton, "Add All", 178, 198, 37, 14, S::kNone, 0, "btnAddAll"},
    {IDC_DELETE, K::PushButton, "Delete", 178, 223, 37, 14, S::kNone, 0, "btnDelete"},
    {IDC_DELETE_ALL, K::PushButton, "Delete All", 178, 241, 37, 14, S::kNone, 0, "btnDeleteAll"},
    {IDC_SELECTED_MAPS, K::ListBox, "", 218, 179, 160, 77, S::kNone, 0, "m_lstSelectedMaps"},
    {IDC_RANDOM_ORDER, K::CheckBox, "Random Order", 319, 169, 61, 10, S::kNone, 0, "chkRandomOrder"},
    {-1, K::GroupBox, "Network Options", 7, 296, 229, 55},
    {-1, K::Static, "Hosting Bandwidth:", 13, 311, 65, 10, S::kRight, 0, nullptr, IDC_BANDWIDTH},
    {IDC_BANDWIDTH, K::ComboBox, "", 81, 309, 87, 73, S::kNone, 0, "m_cmbBandwidth"},
    {IDC_LAN, K::CheckBox, "LAN Game", 182, 311, 49, 10, S::kNone, 0, "m_chkLan"},
    {-1, K::GroupBox, "Server Start", 244, 296, 141, 55, S::kStretchWidth},
    {IDC_AUTO_RESTART, K::CheckBox, "Automatic Restart", 279, 311, 75, 10, S::kNone, 0, "m_chkAutoRestart"},
    {IDC_START, K::PushButton, "Start", 257, 328, 50, 14, S::kNone, 0, "m_btnStart"},
    {IDC_STOP, K::PushButton, "Stop", 322, 328, 50, 14, S::kNone, 0, "m_btnStop"},
    {IDC_SELECTED_COUNT, K::Static, "0", 270, 169, 9, 8, S::kRight, 0, "m_stSelectedCount"},
    {-1, K::Static, "Max. 24", 283, 169, 28, 8},
    {-1, K::GroupBox, "Command Line", 7, 357, 378, 44, S::kStretchWidth, 0, nullptr, IDC_COMMAND_LINE},
    {IDC_COMMAND_LINE, K::TextView, "", 13, 368, 367, 30, S::kStretchWidth, 0, "m_stCommandLine"},
    {-1, K::Static, "Spawn Invincibility:", 24, 122, 61, 10, S::kRight, 0, nullptr, IDC_SPAWN_INVINCIBILITY},
    {IDC_SPAWN_INVINCIBILITY, K::Edit, "", 88, 120, 29, 14, S::kDigitsOnly, 0, "m_edtSpawnInvincibility"},
    {-1, K::Static, "seconds. (<= 10)", 120, 122, 58, 10, S::kRight},
    {-1, K::Static, "Map Ticket Count:", 16, 258, 61, 8},
    {-1, K::Static, "Selected Map Ticket Count:", 220, 257, 90, 8},
    {IDC_AVAIL_SIDE1_LABEL, K::Static, "league:", 22, 268, 36, 8, S::kElide, 0, "m_stAvailSide1Label"},
    {IDC_AVAIL_SIDE1_TICKETS, K::Static, "000", 60, 268, 14, 8, S::kRight | S::kElide, 0, "m_stAvailSide1Tickets"},
    {IDC_AVAIL_SIDE2_LABEL, K::Static, "dominion:", 120, 268, 36, 8, S::kElide, 0, "m_stAvailSide2Label"},
    {IDC_AVAIL_SIDE2_TICKETS, K::Static, "000", 158, 268, 14, 8, S::kRight | S::kElide, 0, "m_stAvailSide2Tickets"},
    {IDC_SEL_SIDE1_LABEL, K::Static, "union:", 225, 269, 36, 8, S::kElide, 0, "m_stSelSide1Label", IDC_SEL_SIDE1_TICKETS},
    {IDC_SEL_SIDE2_LABEL, K::Static, "union:", 309, 269, 36, 8, S::kElide, 0, "m_stSelSide2Label", IDC_SEL_SIDE2_TICKETS},
    {IDC_SEL_SIDE1_TICKETS, K::Edit, "", 263, 267, 27, 14, S::kDigitsOnly, 0, "m_edtSelSide1Tickets"},
    {IDC_SEL_SIDE2_TICKETS, K::Edit, "", 347, 267, 27, 14, S::kDigitsOnly, 0, "m_edtSelSide2Tickets"},
    // Below everything else, on a strip the page grew by: what the server is doing, or why it last ended. It
    // shows every line of that, however many.
    {IDC_SERVER_STATUS, K::Static, "Not started", 7, 405, 378, 17,
     S::kWordWrap | S::kSelectable | S::kNoPrefix | S::kStretchWidth | S::kGrowToText, 0, "m_stServerStatus"},
};

// The keyboard goes through the groups from top to bottom, and through each group down its columns from left
// to right, as the page reads.
constexpr int kSessionTabOrder[] = {
    IDC_SESSION_NAME,  IDC_PASSWORD,          IDC_MAX_PLAYERS,       IDC_AI_UNITS,          IDC_START_PLAYERS,
    IDC_SPAWN_INVINCIBILITY, IDC_HEROES_ON,   IDC_TEAM_DAMAGE_ON,    IDC_PLAYER_NAMES_ON,   IDC_EASY,
    IDC_AUTO_ASSIGN,   IDC_ERA1,              IDC_AVAILABLE_MAPS,    IDC_ADD,               IDC_ADD_ALL,
    IDC_DELETE,        IDC_DELETE_ALL,        IDC_RANDOM_ORDER,      IDC_SELECTED_MAPS,     IDC_SEL_SIDE1_TICKETS,
    IDC_SEL_SIDE2_TICKETS, IDC_BANDWIDTH,     IDC_LAN,               IDC_AUTO_RESTART,      IDC_START,
    IDC_STOP,          IDC_COMMAND_LINE,
};

} // namespace

// A function-local static: built on the first call, with the thread-safe start-up the language
// guarantees, and returned by reference so every caller shares one template for the program's
// life.
const DialogTemplate& AboutBoxTemplate() {
    static const DialogTemplate tmpl{IDD_ABOUTBOX, "About Tarnwick", 235, 72, kAboutItems};
    return tmpl;
}

// The only template given a tab order. kSessionTabOrder holds 27 ids and walks the page in reading
// order rather than in the row order of kSessionItems: the spawn-invincibility field, listed near
// the end of the rows, comes right after the start-players slider. Labels, value labels, counts
// and the status text are left out of it.
const DialogTemplate& SessionPageTemplate() {
    // At 393 x 426 the page has room for its outermost rows: the full-width group boxes run from x
    // 7 to 385, and the status strip, the lowest row, runs from y 405 to 422. The slider value
    // labels sit at x 89 to 101, just left of their sliders at x 105, and start as 8, 16 and 2;
    // the available-map ticket labels end at x 58 and 156, two short of their counts.
    static const DialogTemplate tmpl{IDD_SESSION_PAGE, "Session Page", 393, 426, kSessionItems, kSessionTabOrder};
    return tmpl;
}

// The help page's item list is empty, so a dialog built from this template starts with no controls
// and no tab order.
const DialogTemplate& HelpPageTemplate() {
    static const DialogTemplate tmpl{IDD_HELP_PAGE, "Help Page", 330, 263, {}};
    return tmpl;
}
