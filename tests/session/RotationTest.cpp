#include "session/Rotation.h"

#include "maps/MapCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>;

class RotationTest : public ::testing::Test {
protected:
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < rotation.GetCount(); ++i)
            names.push_back(rotation.GetName(i));
        return names;
    }
    std::vector<Pair> Tickets(int count) const {
        std::vector<Pair> pairs;
        for (int i = 0; i < count; ++i)
            pairs.emplace_back(rotation.GetTickets()[i].m_strSide1, rotation.GetTickets()[i].m_strSide2);
        return pairs;
    }
    Pair Defaults(int row) const {
        return {era1.GetEntry(row).m_strSide1Tickets, era1.GetEntry(row).m_strSide2Tickets};
    }
    std::string Name(int row) const { return era1.GetEntry(row).m_strName; }
    // Selects era-1 rows 0..count-1 and gives map i the tickets "1i" and "2i".
    void SelectWithOwnTickets(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(rotation.Add(i), Rotation::AddResult::Added);
            rotation.SetTickets(i, Rotation::Side::Side1, "1" + std::to_string(i));
            rotation.SetTickets(i, Rotation::Side::Side2, "2" + std::to_string(i));
        }
    }
    static std::vector<Pair> OwnTickets(const std::vector<int>& of) {
        std::vector<Pair> pairs;
        for (int i : of)
            pairs.emplace_back("1" + std::to_string(i), "2" + std::to_string(i));
        return pairs;
    }

    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    Rotation rotation{era1, era2};
};

} // namespace

TEST_F(RotationTest, HoldsAtMostTwentyFourMaps) {
    EXPECT_EQ(rotation.AddAll(), Rotation::AddResult::Added);
    EXPECT_EQ(rotation.GetCount(), MapCatalog::kBuiltInRows);
    // The second run stops at the first map that does not fit.
    EXPECT_EQ(rotation.AddAll(), Rotation::AddResult::Full);
    ASSERT_EQ(rotation.GetCount(), Rotation::kMaxMaps);
    EXPECT_EQ(rotation.GetName(Rotation::kMaxMaps - 1), Name(Rotation::kMaxMaps - 1 - MapCatalog::kBuiltInRows));
    EXPECT_EQ(rotation.Add(0), Rotation::AddResult::Full);
    EXPECT_EQ(rotation.GetCount(), Rotation::kMaxMaps);

    rotation.Clear();
    EXPECT_EQ(rotation.Add(-1), Rotation::AddResult::NoSuchRow);
    EXPECT_EQ(rotation.Add(era1.GetCount()), Rotation::AddResult::NoSuchRow);
    // The same map may be added again, with tickets of its own.
    ASSERT_EQ(rotation.Add(3), Rotation::AddResult::Added);
    ASSERT_EQ(rotation.Add(3), Rotation::AddResult::Added);
    rotation.SetTickets(1, Rotation::Side::Side1, "7");
    EXPECT_EQ(Tickets(2), (std::vector<Pair>{Defaults(3), {"7", Defaults(3).second}}));
}

TEST_F(RotationTest, RemoveMovesTheLaterTicketsUp) {
    SelectWithOwnTickets(5);
    EXPECT_FALSE(rotation.Remove(5));
    EXPECT_FALSE(rotation.Remove(-1));
    ASSERT_TRUE(rotation.Remove(2));
    EXPECT_EQ(Names(), (std::vector<std::string>{Name(0), Name(1), Name(3), Name(4)}));
    // The slot behind the last map keeps its texts until a map is added there.
    EXPECT_EQ(Tickets(5), OwnTickets({0, 1, 3, 4, 4}));
    ASSERT_EQ(rotation.Add(6), Rotation::AddResult::Added);
    EXPECT_EQ(Tickets(5)[4], Defaults(6));

    rotation.Clear();
    EXPECT_EQ(rotation.GetCount(), 0);
    EXPECT_EQ(Tickets(5), std::vector<Pair>(5));
}

TEST(RotationTickets, NumbersOfAThousandOrMoreAreCutByTens) {
    const struct {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"999", "999"},     {"1000", "100"},    {"12345", "123"}, {"99999999999", "214"},
        {"1500abc", "150"}, {"-5000", "-5000"}, {"abc", "abc"},   {"", ""},
        {" 007", " 007"},   {"0999x", "0999x"}, {"01000", "100"}, {"+2000", "200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rotation::TicketText(c.typed), c.shown) << '"' << c.typed << '"';
}

TEST_F(RotationTest, TicketsChangeOnlyTheHighlightedMap) {
    SelectWithOwnTickets(2);
    EXPECT_EQ(rotation.SetTickets(-1, Rotation::Side::Side1, "5000"), "500");
    EXPECT_EQ(rotation.SetTickets(1, Rotation::Side::Side2, "5000"), "500");
    EXPECT_EQ(Tickets(2), (std::vector<Pair>{{"10", "20"}, {"11", "500"}}));
}

// A name held by rows of both eras stands for both codes, era 1 first, each with the map's tickets; a name
// that is not valid UTF-8 (an add-on in the system code page) still finds its row.
TEST_F(RotationTest, MapStringsTakeEveryRowOfTheName) {
    ASSERT_TRUE(era2.Append(MapEntry{Name(0), "twin1", "x:", "y:", "5", "6"}));
    ASSERT_TRUE(era1.Append(MapEntry{"FOR\xCA"
                                     "T ODW",
                                     "for1l", "a:", "b:", "300", "300"}));
    ASSERT_EQ(rotation.Add(0), Rotation::AddResult::Added);
    rotation.SetEra(MapEra::Era2);
    ASSERT_EQ(rotation.Add(0), Rotation::AddResult::Added);
    rotation.SetEra(MapEra::Era1);
    ASSERT_EQ(rotation.Add(14), Rotation::AddResult::Added);

    std::string maps = "old", args = "old";
    rotation.BuildMapStrings(maps, args);
    const std::string nev = era2.GetEntry(0).m_strCode;
    EXPECT_EQ(maps, "cal1l twin1 " + nev + " for1l ");
    EXPECT_EQ(args, "cal1l 200 200 twin1 200 200 " + nev + " " + era2.GetEntry(0).m_strSide1Tickets + " " +
                        era2.GetEntry(0).m_strSide2Tickets + " for1l 300 300 ");

    // The ticket boxes are labelled by the last row of the name.
    ASSERT_NE(rotation.FindDetails(0), nullptr);
    EXPECT_EQ(rotation.FindDetails(0)->m_strSide1Label, "x:");
    EXPECT_EQ(rotation.FindDetails(2)->m_strSide1Label, "a:");
    EXPECT_EQ(rotation.FindDetails(3), nullptr);

    rotation.Clear();
    rotation.BuildMapStrings(maps, args);
    EXPECT_EQ(maps, "");
    EXPECT_EQ(args, "");
}

// The stored text is read back with the same selection the INI file's fuzz target runs; each map gets the
// tickets of its row.
TEST_F(RotationTest, StoredRotationIsReadBackWithRowTickets) {
    SelectWithOwnTickets(3);
    rotation.LoadStored("cal1l  nosuch " + era2.GetEntry(1).m_strCode);
    EXPECT_EQ(Names(), (std::vector<std::string>{Name(0), era2.GetEntry(1).m_strName}));
    EXPECT_EQ(Tickets(2), (std::vector<Pair>{
                              Defaults(0), {era2.GetEntry(1).m_strSide1Tickets, era2.GetEntry(1).m_strSide2Tickets}}));
    std::string stored;
    for (int i = 0; i < 30; ++i)
        stored += "cal1l ";
    rotation.LoadStored(stored);
    EXPECT_EQ(rotation.GetCount(), Rotation::kMaxMaps);
}
