/*
 * Checks the two built-in map catalogues and how they grow: the fixed rows of each era, rules that
 * every built-in row keeps, the 63-row cap on appending, and exact lookups by name and code. Each
 * test builds fresh MapCatalog objects from a MapEra, so no state carries from one test to the
 * next. Appended rows follow the 14 built-in ones, and lookups return indices in catalogue order.
 */
#include "maps/MapCatalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Tuples compare element by element, so a single EXPECT_EQ checks all six strings of an entry and
// prints both sides when they differ.
std::tuple<std::string, std::string, std::string, std::string, std::string, std::string> Fields(const MapEntry& e) {
    return {e.m_strName, e.m_strCode, e.m_strSide1Label, e.m_strSide2Label, e.m_strSide1Tickets, e.m_strSide2Tickets};
}

// Only the name and code vary; labels and ticket counts are fixed, because the lookup tests care
// only about the first two.
MapEntry Entry(const std::string& name, const std::string& code) {
    return {name, code, "x:", "y:", "1", "2"};
}

TEST(MapCatalog, BuiltInRowsOfBothEras) {
    const MapCatalog era1(MapEra::Era1);
    const MapCatalog era2(MapEra::Era2);
    // ASSERT rather than EXPECT, because the rows below index up to 13 and would read past a
    // shorter catalogue.
    ASSERT_EQ(era1.GetCount(), 14);
    ASSERT_EQ(era2.GetCount(), 14);

    struct Row {
        const MapCatalog& catalog;
        int index;
        MapEntry expected;
    };
    // Samples the first row, middle rows and the last row at index 13 of each era, not every row.
    const Row rows[] = {
        {era1, 0, {"CALDER: PLATFORMS ODW", "cal1l", "league:", "dominion:", "200", "200"}},
        {era1, 3, {"HESKA: FROST BASE ODW", "hes1d", "dominion:", "league:", "250", "250"}},
        {era1, 11, {"SARDANE: PORT HALVEN ODW", "sar2d", "dominion:", "league:", "200", "200"}},
        {era1, 13, {"ORLEX 4: ARENA ODW", "orx2d", "dominion:", "league:", "200", "200"}},
        {era2, 0, {"CALDER: PLATFORMS DW", "cal1u", "union:", "KSR:", "200", "200"}},
        {era2, 3, {"NEVAREN: STORM CITY DW", "nev1k", "KSR:", "union:", "200", "220"}},
        {era2, 8, {"VOLMIR: HARBOR DW", "vol1u", "union:", "KSR:", "250", "250"}},
        {era2, 13, {"ORLEX 4: ARENA DW", "orx2u", "union:", "KSR:", "200", "200"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Fields(row.catalog.GetEntry(row.index)), Fields(row.expected)) << "row " << row.index;
}

// Holds for every built-in row: catches a slipped label, tag or code in the tables.
TEST(MapCatalog, BuiltInRowsAreConsistent) {
    // Declared outside the era loop, so a name or code must be unique across both catalogues, not
    // just within one.
    std::set<std::string> names;
    std::set<std::string> codes;
    struct Era {
        MapCatalog catalog;
        std::string tag;
        std::set<std::string> labels;
    };
    // The tags start with a blank, so ends_with also requires a space before the era suffix.
    const Era eras[] = {{MapCatalog(MapEra::Era1), " ODW", {"league:", "dominion:"}},
                        {MapCatalog(MapEra::Era2), " DW", {"union:", "KSR:"}}};
    for (const Era& era : eras) {
        for (int i = 0; i < era.catalog.GetCount(); ++i) {
            const MapEntry& e = era.catalog.GetEntry(i);
            SCOPED_TRACE(e.m_strName);
            EXPECT_TRUE(names.insert(e.m_strName).second);
            EXPECT_TRUE(codes.insert(e.m_strCode).second);
            EXPECT_TRUE(e.m_strName.ends_with(era.tag));
            EXPECT_NE(e.m_strName.find(": "), std::string::npos);
            // ASSERT ends this row's checks here, so the index reads of [3] and [4] below never
            // run on a shorter code.
            ASSERT_EQ(e.m_strCode.size(), 5u);
            EXPECT_TRUE(e.m_strCode[3] == '1' || e.m_strCode[3] == '2');
            // OR-ing with 0x20 lowers an ASCII capital, for example 'K' of "KSR:" becomes 'k' as
            // in "nev1k", while 'l' of "league:" stays 'l' as in "cal1l".
            EXPECT_EQ(e.m_strCode[4], e.m_strSide1Label[0] | 0x20); // the code's letter names side 1
            // Comparing sets means the two labels must be the era's pair in either order, and
            // never the same label twice.
            EXPECT_EQ(std::set<std::string>({e.m_strSide1Label, e.m_strSide2Label}), era.labels);
            EXPECT_TRUE(e.m_strSide1Tickets == "200" || e.m_strSide1Tickets == "250");
        }
    }
}

TEST(MapCatalog, AppendStopsAtSixtyThreeRowsPerCatalogue) {
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    // 49 appends on top of the 14 built-in rows bring the count to exactly 63.
    for (int i = 0; i < 49; ++i)
        ASSERT_TRUE(era1.Append(Entry("M" + std::to_string(i), "m" + std::to_string(i))));
    EXPECT_EQ(era1.GetCount(), 63);

    // The 64th row is refused: the count stays 63, the last row is still M48, and the refused code
    // cannot be found.
    EXPECT_FALSE(era1.Append(Entry("Late", "late")));
    EXPECT_EQ(era1.GetCount(), 63);
    EXPECT_EQ(era1.GetEntry(62).m_strName, "M48");
    EXPECT_TRUE(era1.FindByCode("late").empty());

    // The cap is per catalogue, so era 2 still takes a row after era 1 is full.
    EXPECT_TRUE(era2.Append(Entry("Late", "late")));
    EXPECT_EQ(era2.GetCount(), 15);
}

TEST(MapCatalog, LookupsAreExactCaseSensitiveAndFindEveryMatch) {
    MapCatalog era1(MapEra::Era1);
    const MapCatalog era2(MapEra::Era2);
    EXPECT_EQ(era1.FindByCode("cal1l"), std::vector<int>{0});
    EXPECT_TRUE(era2.FindByCode("cal1l").empty());
    EXPECT_TRUE(era1.FindByCode("CAL1L").empty());
    EXPECT_TRUE(era1.FindByCode("cal1").empty());
    // The name without its " ODW" tag matches nothing, so names are never matched by prefix.
    EXPECT_TRUE(era1.FindByName("CALDER: PLATFORMS").empty());

    era1.Append(Entry("CALDER: PLATFORMS ODW", "new1"));
    era1.Append(Entry("Other", "cal1l"));
    era1.Append(Entry("CALDER: PLATFORMS ODW", "cal1l"));
    // The appended rows sit at indices 14, 15 and 16, and every match comes back in index order,
    // built-in row first.
    EXPECT_EQ(era1.FindByName("CALDER: PLATFORMS ODW"), (std::vector<int>{0, 14, 16}));
    EXPECT_EQ(era1.FindByCode("cal1l"), (std::vector<int>{0, 15, 16}));
}

} // namespace
