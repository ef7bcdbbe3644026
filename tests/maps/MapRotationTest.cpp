/*
 * Checks how a stored map list, a string of codes separated by blanks, is split into pieces and
 * turned into selected rows of the two era catalogues. SplitStoredMaps gives the raw pieces, and
 * SelectStoredMaps looks each one up by code in both catalogues, keeping list order and stopping
 * at a given count.
 */
#include "maps/MapRotation.h"

#include "maps/MapCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each single blank ends a piece, so two blanks in a row give an empty piece, and a trailing blank
// gives an empty last piece.
TEST(SplitStoredMaps, EverySingleBlankSeparates) {
    const struct {
        std::string stored;
        std::vector<std::string_view> pieces;
    } cases[] = {
        {"", {}},
        {"cal1l nev1k ", {"cal1l", "nev1k", ""}},
        {"cal1l", {"cal1l"}},
        {"cal1l  nev1k", {"cal1l", "", "nev1k"}},
        {" ", {"", ""}},
        {"a\tb\rc ", {"a\tb\rc", ""}}, // only the blank separates
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitStoredMaps(c.stored), c.pieces) << '"' << c.stored << '"';
}

// gtest builds a new fixture for each test, so rows appended in one test never reach another.
class SelectStoredMapsTest : public ::testing::Test {
protected:
    // Codes as list text, each prefixed with its era, e.g. "1:cal1l".
    std::vector<std::string> Select(const std::string& stored, std::size_t maxMaps = 24) const {
        std::vector<std::string> codes;
        // The era prefix comes from which catalogue object the selection points at, compared by
        // address.
        for (const SelectedMap& map : SelectStoredMaps(stored, era1, era2, maxMaps))
            codes.push_back((map.pCatalog == &era1 ? "1:" : "2:") + map.Entry().m_strCode);
        return codes;
    }

    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
};

// Repeated codes are selected again each time; upper-case or shortened codes and empty pieces
// select nothing.
TEST_F(SelectStoredMapsTest, PiecesSelectTheirRowsInListOrder) {
    const struct {
        std::string stored;
        std::vector<std::string> selected;
    } cases[] = {
        {"cal1l nev1k ", {"1:cal1l", "2:nev1k"}},
        {"nev1k  cal1l", {"2:nev1k", "1:cal1l"}},
        {"cal1l cal1l ", {"1:cal1l", "1:cal1l"}},
        {"MAPS", {}}, // the default of a missing key
        {"CAL1L cal1 ", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Select(c.stored), c.selected) << '"' << c.stored << '"';
}

TEST_F(SelectStoredMapsTest, SharedCodesSelectEveryRowEraOneFirstAndEmptyPiecesNothing) {
    era2.Append({"ADDON A", "dup", "x:", "y:", "1", "2"});
    era1.Append({"ADDON B", "dup", "x:", "y:", "3", "4"});
    era1.Append({"ADDON C", "dup", "x:", "y:", "5", "6"});
    era1.Append({"NO CODE", "", "x:", "y:", "7", "8"});

    // Although era 2's row was appended first, era 1's rows come first, in their own index order.
    // The two empty pieces from the double blank do not match the row whose code is empty.
    const std::vector<SelectedMap> selected = SelectStoredMaps("dup  ", era1, era2, 24);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[0].Entry().m_strName, "ADDON B");
    EXPECT_EQ(selected[1].Entry().m_strName, "ADDON C");
    EXPECT_EQ(selected[2].Entry().m_strName, "ADDON A");
}

TEST_F(SelectStoredMapsTest, StopsAtTheMostAPageHolds) {
    std::string stored;
    for (int i = 0; i < 30; ++i)
        stored += "cal1l ";
    // The default maxMaps of 24 cuts the 30 pieces; a limit of 2 keeps the first two, and a limit
    // of 0 gives nothing.
    EXPECT_EQ(Select(stored).size(), 24u);
    EXPECT_EQ(Select("cal1l nev1k cal2l", 2), (std::vector<std::string>{"1:cal1l", "2:nev1k"}));
    EXPECT_TRUE(Select("cal1l", 0).empty());
}

} // namespace
