/*
 * Gathers, as compile-time integers, the identifiers that the dialog tables, the string table and
 * the program's code use to find one another's parts, together with the small numbers that tie
 * option buttons into exclusive sets. Each name is inline constexpr, so every file including this
 * header sees the same value without a separate definition.
 */
#pragma once

// Resource and control identifiers: fixed numbers by which the code and the tests find dialog templates,
// strings, commands and controls. They are not stored anywhere.

// Dialog templates
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_SESSION_PAGE = 107;
inline constexpr int IDD_HELP_PAGE = 108;

// Strings
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_MAIN_CAPTION = 102;
inline constexpr int IDS_SESSION1 = 109;
inline constexpr int IDS_SESSION2 = 110;
inline constexpr int IDS_MAX_MAPS = 111;
inline constexpr int IDS_ERROR_CAPTION = 112;
inline constexpr int IDS_CANNOT_OPEN_FILE = 113;
inline constexpr int IDS_NO_SESSION_NAME = 114;
inline constexpr int IDS_CANNOT_START_FILE = 115;
inline constexpr int IDS_PASSWORD_BLANK = 116;
inline constexpr int IDS_INI_TOO_LARGE = 117;
inline constexpr int IDS_NO_HELP_FILE = 118;
inline constexpr int IDS_HELP_TOO_LARGE = 119;
// The seven bandwidth labels take 150 to 156 in order of rising rate, from 128K to 3Mbps+, as
// StringTable.cpp spells them.
inline constexpr int IDS_BANDWIDTH_128K = 150;
inline constexpr int IDS_BANDWIDTH_256K = 151;
inline constexpr int IDS_BANDWIDTH_384K = 152;
inline constexpr int IDS_BANDWIDTH_512K = 153;
inline constexpr int IDS_BANDWIDTH_1M = 154;
inline constexpr int IDS_BANDWIDTH_2M = 155;
inline constexpr int IDS_BANDWIDTH_3M = 156;

// Commands
inline constexpr int IDM_ABOUTBOX = 0x0010;

// The OK button of the About box. Not IDOK: that name is a macro of the Windows headers.
inline constexpr int IDC_OK = 1;

// Session page controls
inline constexpr int IDC_SESSION_NAME = 1002;
inline constexpr int IDC_PASSWORD = 1003;
inline constexpr int IDC_MAX_PLAYERS = 1006;
// On/Off pairs are not always numbered side by side: Heroes On is 1007 but Off is 1010, so Off is
// not On plus one.
inline constexpr int IDC_HEROES_ON = 1007;
inline constexpr int IDC_AI_UNITS = 1008;
inline constexpr int IDC_START_PLAYERS = 1009;
inline constexpr int IDC_HEROES_OFF = 1010;
inline constexpr int IDC_PLAYER_NAMES_ON = 1013;
inline constexpr int IDC_PLAYER_NAMES_OFF = 1014;
inline constexpr int IDC_TEAM_DAMAGE_ON = 1015;
inline constexpr int IDC_TEAM_DAMAGE_OFF = 1016;
inline constexpr int IDC_AUTO_ASSIGN = 1017;
inline constexpr int IDC_PLAYER_SELECT = 1018;
inline constexpr int IDC_EASY = 1019;
inline constexpr int IDC_MEDIUM = 1020;
inline constexpr int IDC_HARD = 1021;
inline constexpr int IDC_AVAILABLE_MAPS = 1022;
inline constexpr int IDC_ADD = 1023;
inline constexpr int IDC_DELETE = 1024;
inline constexpr int IDC_DELETE_ALL = 1025;
inline constexpr int IDC_SELECTED_MAPS = 1026;
inline constexpr int IDC_ERA1 = 1027;
inline constexpr int IDC_ERA2 = 1028;
inline constexpr int IDC_RANDOM_ORDER = 1029;
inline constexpr int IDC_BANDWIDTH = 1030;
inline constexpr int IDC_LAN = 1031;
inline constexpr int IDC_AUTO_RESTART = 1035;
inline constexpr int IDC_START = 1036;
inline constexpr int IDC_STOP = 1037;
inline constexpr int IDC_SELECTED_COUNT = 1038;
inline constexpr int IDC_MAX_PLAYERS_VALUE = 1039;
inline constexpr int IDC_AI_UNITS_VALUE = 1040;
inline constexpr int IDC_START_PLAYERS_VALUE = 1041;
inline constexpr int IDC_COMMAND_LINE = 1042;
inline constexpr int IDC_ADD_ALL = 1043;
// The numbers jump from 1043 to 1050 here; 1044 to 1049 belong to no control in this list, and
// each control id must stay distinct, since the tables and the tab order name controls by number
// alone.
inline constexpr int IDC_SPAWN_INVINCIBILITY = 1050;
inline constexpr int IDC_SEL_SIDE1_TICKETS = 1051;
inline constexpr int IDC_SEL_SIDE2_TICKETS = 1052;
inline constexpr int IDC_AVAIL_SIDE1_LABEL = 1053;
inline constexpr int IDC_AVAIL_SIDE2_LABEL = 1054;
inline constexpr int IDC_AVAIL_SIDE1_TICKETS = 1055;
inline constexpr int IDC_AVAIL_SIDE2_TICKETS = 1056;
inline constexpr int IDC_SEL_SIDE1_LABEL = 1057;
inline constexpr int IDC_SEL_SIDE2_LABEL = 1058;
inline constexpr int IDC_SERVER_STATUS = 1059;
inline constexpr int IDC_WORKING_FOLDER = 1060; // in the About box

// Exclusive option-button groups of the session page
inline constexpr int kGroupHeroes = 1;
// Group numbers start at 1 because DialogTemplates.cpp gives 0 to controls outside an exclusive
// set; each number joins the option buttons of one setting, e.g. 4 the Easy, Medium and Hard
// buttons.
inline constexpr int kGroupTeamDamage = 2;
inline constexpr int kGroupPlayerNames = 3;
inline constexpr int kGroupDifficulty = 4;
inline constexpr int kGroupTeamSelect = 5;
inline constexpr int kGroupEra = 6;
