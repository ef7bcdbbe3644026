#include "maps/AddOnDiscovery.h"

#include "maps/AddOnRows.h"
#include "maps/MapCatalog.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

Rows LoadBytes(const std::string& bytes) {
    ScratchDir dir;
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    LoadMapInfoFile(dir.Write("mapinfo.txt", bytes).string(), era1, era2);
    return AddOnRows(era1, era2);
}

TEST(LoadMapInfoFile, RecordsAndLineEnds) {
    const std::string longName(280, 'N');
    // Empty lines that put the next line's CR LF across the boundary of a 64 KiB read: the CR is byte 65535.
    std::string emptyLines;
    for (std::size_t n = 0; n < (65535 - std::string("ODW,X,y,a,b,1,2").size()) / 2; ++n)
        emptyLines += "\r\n";
    // Longer than the line bound: the first 4096 bytes are the record, the rest of the line is skipped.
    const std::string start = "ODW,X,y,a,b,1,";
    const std::string hugeTickets(5000, '7');
    const std::string keptTickets = hugeTickets.substr(0, 4096 - start.size());
    struct Case {
        const char* label;
        std::string bytes;
        Rows expected;
    };
    const Case cases[] = {
        {"CR LF", "ODW,X,y,a,b,1,2\r\n", {"1|X|y|a|b|1|2"}},
        {"LF alone", "ODW,X,y,a,b,1,2\n", {"1|X|y|a|b|1|2"}},
        {"no final line end", "ODW,X,y,a,b,1,2", {"1|X|y|a|b|1|2"}},
        {"lines in file order",
         "DW,A,a,u:,k:,1,2\nODW,B,b,l:,d:,3,4\r\nDW,C,c,k:,u:,5,6",
         {"1|B|b|l:|d:|3|4", "2|A|a|u:|k:|1|2", "2|C|c|k:|u:|5|6"}},
        {"keyword in lower case", "odw,X,y,a,b,1,2\r\n", {"2|X|y|a|b|1|2"}},
        {"keyword with a leading blank", " ODW,X,y,a,b,1,2\r\n", {"2|X|y|a|b|1|2"}},
        {"DW", "DW,X,y,a,b,1,2\r\n", {"2|X|y|a|b|1|2"}},
        {"blanks in the name and labels are kept", "ODW, X ,y, a,b ,1,2\r\n", {"1| X |y| a|b |1|2"}},
        // Code and ticket counts become command-line words: a blank in one skips the record, and only it.
        {"blank in the code", "ODW,X,y z,a,b,1,2\r\nODW,Next,n,a,b,1,2\r\n", {"1|Next|n|a|b|1|2"}},
        {"tab in the code", "ODW,X,\ty,a,b,1,2\r\n", {}},
        {"blank in the first ticket count", "DW,X,y,a,b, 1,2\r\n", {}},
        {"switch in the second ticket count", "ODW,X,y,a,b,1,100 /password pwned\r\n", {}},
        {"trailing blank, no line end", "ODW,X,y,a,b,1,2 ", {}},
        {"line of blanks is a record", "   \r\n", {"2||||||"}},
        {"empty lines are skipped", "\r\n\nODW,X,y,a,b,1,2\r\n\r\n", {"1|X|y|a|b|1|2"}},
        {"byte-order mark", "\xEF\xBB\xBFODW,X,y,a,b,1,2\r\nODW,Z,z,a,b,1,2\r\n", {"1|Z|z|a|b|1|2", "2|X|y|a|b|1|2"}},
        {"more than six commas", "ODW,X,y,a,b,1,2,3,,4\r\n", {"1|X|y|a|b|1|2,3,,4"}},
        {"fewer than six commas", "ODW,X,y\r\nno comma\r\n", {"1|X|y||||", "2||||||"}},
        {"CR only in front of LF", "ODW,X,y,a,b,1,2\r\r\nODW,X,y\ra,b\n", {"1|X|y|a|b|1|2\r", "1|X|y\ra|b|||"}},
        {"300-character line",
         "ODW," + longName + ",c,a,b,1,2\r\nODW,Next,n,a,b,1,2\r\n",
         {"1|" + longName + "|c|a|b|1|2", "1|Next|n|a|b|1|2"}},
        {"line across reads", emptyLines + "ODW,X,y,a,b,1,2\r\nDW,Next,n,a,b,1,2", {"1|X|y|a|b|1|2", "2|Next|n|a|b|1|2"}},
        {"line longer than the bound",
         start + hugeTickets + ",more\r\nDW,Next,n,a,b,1,2\r\n",
         {"1|X|y|a|b|1|" + keptTickets, "2|Next|n|a|b|1|2"}},
        {"line just within the bound", start + keptTickets + "\r\n", {"1|X|y|a|b|1|" + keptTickets}},
        {"line across reads longer than the bound",
         emptyLines + start + hugeTickets + "\r\nDW,Next,n,a,b,1,2",
         {"1|X|y|a|b|1|" + keptTickets, "2|Next|n|a|b|1|2"}},
        {"NUL ends the line's text", "ODW,X,y,a,b,1,2\0,junk\r\n\0ODW,Q\nDW,Z"s, {"1|X|y|a|b|1|2", "2|Z|||||"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadBytes(c.bytes), c.expected) << c.label;
}

// A sparse file of 20 GB costs nothing on disk; only its first MiB is read, as if the file ended there.
TEST(LoadMapInfoFile, ReadsOnlyUpToTheFileBound) {
    ScratchDir dir;
    const fs::path path = dir.Write("mapinfo.txt", "ODW,A,a,a,b,1,2\r\n");
    fs::resize_file(path, (std::uintmax_t{1} << 20) - 18);
    { std::ofstream(path, std::ios::binary | std::ios::app) << "\nODW,Edge,e,a,b,1,2\r\nODW,Past,p,a,b,1,2\r\n"; }
    fs::resize_file(path, std::uintmax_t{20} << 30);

    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    LoadMapInfoFile(path.string(), era1, era2);
    // A line of zeros has no text; the line that the bound cuts is read as a last line without a line end.
    EXPECT_EQ(AddOnRows(era1, era2), (Rows{"1|A|a|a|b|1|2", "1|Edge|e|a|b|1|"}));
}

TEST(LoadMapInfoFile, FullCatalogueDropsOnlyItsOwnEra) {
    std::string bytes;
    for (int i = 0; i < 60; ++i)
        bytes += "ODW,M" + std::to_string(i) + ",m,a,b,1,2\r\n";
    bytes += "DW,Late,l,a,b,1,2\r\n";
    ScratchDir dir;
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    LoadMapInfoFile(dir.Write("mapinfo.txt", bytes).string(), era1, era2);

    EXPECT_EQ(era1.GetCount(), 63);
    EXPECT_EQ(era1.GetEntry(62).m_strName, "M48");
    EXPECT_FALSE(era1.Append(MapEntry{"Extra", "e", "a", "b", "1", "2"}));
    EXPECT_EQ(era1.GetCount(), 63);
    EXPECT_EQ(era2.GetCount(), 15);
    EXPECT_TRUE(era2.Append(MapEntry{"Extra", "e", "a", "b", "1", "2"}));
}

} // namespace
