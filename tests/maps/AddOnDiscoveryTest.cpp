#include "maps/AddOnDiscovery.h"

#include "maps/MapCatalog.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// An add-on row as "era|name|code|label1|label2|tickets1|tickets2", in the order appended.
using Rows = std::vector<std::string>;

std::string Describe(int era, const MapEntry& e) {
    return std::to_string(era) + "|" + e.m_strName + "|" + e.m_strCode + "|" + e.m_strSide1Label + "|" +
           e.m_strSide2Label + "|" + e.m_strSide1Tickets + "|" + e.m_strSide2Tickets;
}

// Add-on rows of both catalogues, era 1 first.
Rows AddOnRows(const MapCatalog& era1, const MapCatalog& era2) {
    Rows rows;
    for (int i = MapCatalog::kBuiltInRows; i < era1.GetCount(); ++i)
        rows.push_back(Describe(1, era1.GetEntry(i)));
    for (int i = MapCatalog::kBuiltInRows; i < era2.GetCount(); ++i)
        rows.push_back(Describe(2, era2.GetEntry(i)));
    return rows;
}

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

TEST(DiscoverAddOnMaps, NothingWithoutAddOnDirectory) {
    ScratchDir dir;
    dir.Write("addon/a/mapinfo.txt", "ODW,X,y,a,b,1,2\r\n"); // names are case-sensitive here
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps(dir.Path().string(), era1, era2);
    EXPECT_EQ(era1.GetCount(), 14);
    EXPECT_EQ(era2.GetCount(), 14);
}

TEST(DiscoverAddOnMaps, ReadsEachSubdirectoryInNameOrder) {
    ScratchDir dir;
    // Created out of order, so a listing in creation or hash order shows up.
    dir.Write("AddOn/b/mapinfo.txt", "ODW,B,b,a,b,1,2\r\nDW,B2,b2,a,b,1,2\r\n");
    dir.Write("AddOn/a/mapinfo.txt", "ODW,A,a,a,b,1,2\r\n");
    dir.Write("AddOn/.../mapinfo.txt", "ODW,Dots,d,a,b,1,2\r\n");
    dir.Write("AddOn/.hidden/mapinfo.txt", "ODW,Hidden,h,a,b,1,2\r\n");
    dir.Write("AddOn/mapinfo.txt", "ODW,Top,t,a,b,1,2\r\n");
    dir.Write("AddOn/a/deeper/mapinfo.txt", "ODW,Deep,d,a,b,1,2\r\n");
    dir.Write("elsewhere/mapinfo.txt", "ODW,Linked,l,a,b,1,2\r\n");
    fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "AddOn" / "c-link");
    fs::create_symlink(dir.Path() / "missing", dir.Path() / "AddOn" / "d-dangling");

    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps((dir.Path() / "").string(), era1, era2); // a trailing separator is fine
    EXPECT_EQ(AddOnRows(era1, era2), (Rows{"1|Dots|d|a|b|1|2", "1|Hidden|h|a|b|1|2", "1|A|a|a|b|1|2", "1|B|b|a|b|1|2",
                                           "1|Linked|l|a|b|1|2", "2|B2|b2|a|b|1|2"}));
}

TEST(DiscoverAddOnMaps, SkipsWhatIsNotAReadableRegularFile) {
    ScratchDir dir;
    fs::create_directories(dir.Path() / "AddOn" / "a-none");
    fs::create_directories(dir.Path() / "AddOn" / "b-directory" / "mapinfo.txt");
    fs::create_directories(dir.Path() / "AddOn" / "c-fifo");
    ASSERT_EQ(mkfifo((dir.Path() / "AddOn" / "c-fifo" / "mapinfo.txt").c_str(), 0600), 0); // must not block
    const fs::path unreadable = dir.Write("AddOn/d-unreadable/mapinfo.txt", "ODW,Secret,s,a,b,1,2\r\n");
    fs::permissions(unreadable, fs::perms::none);
    dir.Write("AddOn/e-good/mapinfo.txt", "ODW,Good,g,a,b,1,2\r\n");

    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps(dir.Path().string(), era1, era2);
    Rows expected{"1|Good|g|a|b|1|2"};
    if (geteuid() == 0) // permissions do not stop root
        expected.insert(expected.begin(), "1|Secret|s|a|b|1|2");
    EXPECT_EQ(AddOnRows(era1, era2), expected);
}

} // namespace
