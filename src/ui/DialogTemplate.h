#pragma once

#include <cstdint>
#include <span>

// A dialog layout as data: one row per control, in tab order unless the template gives its own, with its geometry in dialog units
// (a horizontal unit is a quarter of the font's average character width, a vertical one an eighth
// of its height), so that a layout follows the font it is shown in.

// TextView: read-only text that the operator can select, copy and scroll, broken into lines at blanks only.
enum class ControlKind { GroupBox, Static, Edit, Slider, RadioButton, CheckBox, PushButton, ListBox, ComboBox, Icon, TextView };

namespace ControlStyle {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kRight = 1u << 0;      // static text aligned right
inline constexpr std::uint32_t kCenter = 1u << 1;     // static text centred
inline constexpr std::uint32_t kPassword = 1u << 2;   // edit box masks its characters
inline constexpr std::uint32_t kNoPrefix = 1u << 3;   // '&' is shown, not taken as a mnemonic
inline constexpr std::uint32_t kDefault = 1u << 4;    // the default push button (Enter)
inline constexpr std::uint32_t kEditable = 1u << 5;   // combo box with an edit field
inline constexpr std::uint32_t kWordWrap = 1u << 6;   // static text broken into lines
inline constexpr std::uint32_t kSelectable = 1u << 7; // static text the operator can select and copy
inline constexpr std::uint32_t kElide = 1u << 8;      // static text cut with "..." when too long; whole in its tooltip
inline constexpr std::uint32_t kDigitsOnly = 1u << 9; // edit box that takes only the digits 0-9 from the keyboard
// A page wider than its template: the control widens with it, keeping its distance to the right edge.
inline constexpr std::uint32_t kStretchWidth = 1u << 10;
// Word-wrapped static text that is as tall as its lines need (at least its template height); the rows below
// it move down by what it grows, and the page grows with it.
inline constexpr std::uint32_t kGrowToText = 1u << 11;
} // namespace ControlStyle

struct DialogItem {
    int id; // control id, or -1 for a control the code never addresses
    ControlKind kind;
    const char* text;
    int x, y, cx, cy; // dialog units
    std::uint32_t style = ControlStyle::kNone;
    int group = 0;              // option buttons: their exclusive group (1, 2, ...); 0 for everything else
    const char* name = nullptr; // object name; null gives "<kind>_<row>", row counted from 1
    // Static texts and group boxes: the id of the control they name, whose accessible name they become.
    // Naming the first option button of a group names every button of that group.
    int buddy = 0;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy; // client size in dialog units
    std::span<const DialogItem> items;
    // The keyboard's order, by control id, where it differs from the rows' order: the listed controls first
    // (an option button brings its whole group), then the rest in row order.
    std::span<const int> tabOrder = {};
};
