/*
 * Holds the program's user-facing strings in one constant table of id and UTF-8 text pairs, which
 * LoadResourceString searches on each call and converts to a QString.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

#include <array>
#include <utility>

namespace {

// std::to_array sets the element type to a pair of id and text, so the braced list can fill an
// array whose size is taken from the list.
constexpr std::array kStrings = std::to_array<std::pair<int, const char*>>({
    {IDS_ABOUTBOX, "&About Tarnwick..."},
    {IDS_MAIN_CAPTION, "Galdrun Skirmora Dedicated Server Management (PC)"},
    {IDS_SESSION1, "Session 1"},
    {IDS_SESSION2, "Session 2"},
    {IDS_MAX_MAPS, "You can only select less than 25 maps."},
    {IDS_ERROR_CAPTION, "Galdrun Skirmora Dedicated Server Management Error Message"},
    {IDS_CANNOT_OPEN_FILE, "Can not open file:"},
    {IDS_NO_SESSION_NAME, "Please input a session name!"},
    {IDS_CANNOT_START_FILE, "Can not start file:"},
    {IDS_PASSWORD_BLANK, "Please input a password without blanks!"},
    {IDS_INI_TOO_LARGE, "The settings file is too large to read (over 4 MiB). Tarnwick runs with the default settings "
                        "and will not change this file:"},
    {IDS_NO_HELP_FILE, "Can not find help file:"},
    {IDS_HELP_TOO_LARGE, "The help file is too large to show."},
    {IDS_BANDWIDTH_128K, "128K"},
    {IDS_BANDWIDTH_256K, "256K"},
    {IDS_BANDWIDTH_384K, "384K"},
    {IDS_BANDWIDTH_512K, "512K"},
    {IDS_BANDWIDTH_1M, "1Mbps"},
    {IDS_BANDWIDTH_2M, "2Mbps"},
    {IDS_BANDWIDTH_3M, "3Mbps+"},
});

} // namespace

QString LoadResourceString(int nID) {
    // A straight scan of the 20 entries; the first row with the id wins.
    for (const auto& [id, text] : kStrings) {
        if (id == nID)
            return QString::fromUtf8(text);
    }
    return {};
}
