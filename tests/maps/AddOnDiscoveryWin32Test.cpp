// Discovery on a Windows file system: names that match without regard to case, names outside the system
// code page, and a file another program holds locked.

#include "maps/AddOnDiscovery.h"

#include "maps/AddOnRows.h"
#include "maps/MapCatalog.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(DiscoverAddOnMaps, ReadsEachSubdirectoryInNameOrder) {
    ScratchDir dir;
    dir.Write("addon/b/mapinfo.txt", "ODW,B,b,a,b,1,2\r\nDW,B2,b2,a,b,1,2\r\n"); // names match without regard to case
    dir.Write("AddOn/a/mapinfo.txt", "ODW,A,a,a,b,1,2\r\n");
    dir.Write("AddOn/mapinfo.txt", "ODW,Top,t,a,b,1,2\r\n");
    dir.Write("AddOn/a/deeper/mapinfo.txt", "ODW,Deep,d,a,b,1,2\r\n");
    dir.Write(fs::path(u8"AddOn/c-Ödön/MAPINFO.TXT"), "ODW,Odon,o,a,b,1,2\r\n");
    ASSERT_TRUE(::SetFileAttributesW((dir.Path() / "AddOn" / "a").c_str(), FILE_ATTRIBUTE_HIDDEN));

    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps(Utf8(dir.Path() / ""), era1, era2); // a trailing separator is fine
    EXPECT_EQ(AddOnRows(era1, era2), (Rows{"1|A|a|a|b|1|2", "1|B|b|a|b|1|2", "1|Odon|o|a|b|1|2",
                                           "2|B2|b2|a|b|1|2"}));
}

TEST(DiscoverAddOnMaps, SkipsWhatIsNotAReadableRegularFile) {
    ScratchDir dir;
    fs::create_directories(dir.Path() / "AddOn" / "a-none");
    fs::create_directories(dir.Path() / "AddOn" / "b-directory" / "mapinfo.txt");
    const fs::path locked = dir.Write("AddOn/c-locked/mapinfo.txt", "ODW,Secret,s,a,b,1,2\r\n");
    dir.Write("AddOn/e-good/mapinfo.txt", "ODW,Good,g,a,b,1,2\r\n");
    // Held open by another program that shares it with nobody.
    const HANDLE held =
        ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps(Utf8(dir.Path()), era1, era2);
    ::CloseHandle(held);
    EXPECT_EQ(AddOnRows(era1, era2), Rows{"1|Good|g|a|b|1|2"});
}

} // namespace
