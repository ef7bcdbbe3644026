/*
 * Holds the built-in map rows of both eras as two constant tables of plain strings and hands one
 * of them out by era. MapCatalog's constructor copies the chosen table row by row into its first
 * rows. A row's position here is therefore its index in the catalogue and its place in the session
 * page's list. Each row gives the display name, code, both side labels and both ticket counts, in
 * that order.
 */
#include "maps/BuiltInMaps.h"

namespace {

// The code's last letter names the side in the first label column.
constexpr BuiltInMapTable kEra1 = {{
    {"CALDER: PLATFORMS ODW", "cal1l", "league:", "dominion:", "200", "200"},
    {"CALDER: SKY CITY ODW", "cal2l", "league:", "dominion:", "200", "200"},
    {"MAROVA: BUNKER ODW", "mar1l", "league:", "dominion:", "200", "200"},
    {"HESKA: FROST BASE ODW", "hes1d", "dominion:", "league:", "250", "250"},
    {"TORWEN: ISLANDS ODW", "tor1d", "dominion:", "league:", "200", "200"},
    {"TORWEN: DOCKS ODW", "tor2d", "dominion:", "league:", "250", "250"},
    {"PELLIS: PLAINS ODW", "pel1d", "dominion:", "league:", "200", "200"},
    {"PELLIS: LUMERA ODW", "pel2l", "league:", "dominion:", "200", "200"},
    {"VOLMIR: HARBOR ODW", "vol1d", "dominion:", "league:", "250", "250"},
    {"VOLMIR: CITADEL ODW", "vol2l", "league:", "dominion:", "200", "200"},
    {"SARDANE: SALT FLATS ODW", "sar1d", "dominion:", "league:", "250", "250"},
    {"SARDANE: PORT HALVEN ODW", "sar2d", "dominion:", "league:", "200", "200"},
    {"ORLEX 4: TEMPLE ODW", "orx1d", "dominion:", "league:", "200", "200"},
    {"ORLEX 4: ARENA ODW", "orx2d", "dominion:", "league:", "200", "200"},
}};

// The era-2 rows list the places in the same order as era 1, with codes ending in u or k. Their
// ticket counts may differ between the sides, as in the Nevaren row with 200 and 220.
constexpr BuiltInMapTable kEra2 = {{
    {"CALDER: PLATFORMS DW", "cal1u", "union:", "KSR:", "200", "200"},
    {"CALDER: SKY CITY DW", "cal2u", "union:", "KSR:", "200", "200"},
    {"DRUSSEL: SPIRES DW", "dru1u", "union:", "KSR:", "250", "250"},
    {"NEVAREN: STORM CITY DW", "nev1k", "KSR:", "union:", "200", "220"},
    {"TORWEN: ISLANDS DW", "tor1k", "KSR:", "union:", "200", "200"},
    {"TORWEN: DOCKS DW", "tor2k", "KSR:", "union:", "250", "250"},
    {"PELLIS: PLAINS DW", "pel1k", "KSR:", "union:", "200", "200"},
    {"PELLIS: LUMERA DW", "pel2k", "KSR:", "union:", "200", "200"},
    {"VOLMIR: HARBOR DW", "vol1u", "union:", "KSR:", "250", "250"},
    {"VOLMIR: CITADEL DW", "vol2k", "KSR:", "union:", "200", "200"},
    {"SARDANE: SALT FLATS DW", "sar1u", "union:", "KSR:", "250", "250"},
    {"SARDANE: PORT HALVEN DW", "sar2u", "union:", "KSR:", "200", "200"},
    {"ORLEX 4: TEMPLE DW", "orx1k", "KSR:", "union:", "200", "200"},
    {"ORLEX 4: ARENA DW", "orx2u", "union:", "KSR:", "200", "200"},
}};

} // namespace

// Every era other than Era1 gets the era-2 table. The reference is to a static table, so it stays
// valid for the whole run.
const BuiltInMapTable& BuiltInMaps(MapEra era) {
    return era == MapEra::Era1 ? kEra1 : kEra2;
}
