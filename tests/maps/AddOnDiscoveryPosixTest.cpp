// Discovery on a POSIX file system: case-sensitive names, symbolic links, FIFOs and file modes.

#include "maps/AddOnDiscovery.h"

#include "maps/AddOnRows.h"
#include "maps/MapCatalog.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// With the directory spelled addon, nothing is found, so each catalogue keeps only its 14 built-in
// rows and gains no add-on row.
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
    // Names sort by byte, so "..." and ".hidden" come before "a". The directory link c-link is
    // followed, while the dangling link, AddOn/mapinfo.txt itself and a/deeper add nothing. B2
    // comes last only because AddOnRows lists era 1 first.
    EXPECT_EQ(AddOnRows(era1, era2), (Rows{"1|Dots|d|a|b|1|2", "1|Hidden|h|a|b|1|2", "1|A|a|a|b|1|2", "1|B|b|a|b|1|2",
                                           "1|Linked|l|a|b|1|2", "2|B2|b2|a|b|1|2"}));
}

TEST(DiscoverAddOnMaps, SkipsWhatIsNotAReadableRegularFile) {
    ScratchDir dir;
    fs::create_directories(dir.Path() / "AddOn" / "a-none");
    fs::create_directories(dir.Path() / "AddOn" / "b-directory" / "mapinfo.txt");
    fs::create_directories(dir.Path() / "AddOn" / "c-fifo");
    // On POSIX, opening a FIFO for reading waits for a writer, and this test never opens one.
    ASSERT_EQ(mkfifo((dir.Path() / "AddOn" / "c-fifo" / "mapinfo.txt").c_str(), 0600), 0); // must not block
    const fs::path unreadable = dir.Write("AddOn/d-unreadable/mapinfo.txt", "ODW,Secret,s,a,b,1,2\r\n");
    fs::permissions(unreadable, fs::perms::none);
    dir.Write("AddOn/e-good/mapinfo.txt", "ODW,Good,g,a,b,1,2\r\n");

    // A privileged process reads a file of mode none regardless, so the unreadable case only means
    // something when discovery runs without privilege.
    probe::RunUnprivileged(dir.Path(), [&] {
        MapCatalog era1(MapEra::Era1);
        MapCatalog era2(MapEra::Era2);
        DiscoverAddOnMaps(dir.Path().string(), era1, era2);
        EXPECT_EQ(AddOnRows(era1, era2), Rows{"1|Good|g|a|b|1|2"});
    });
}

} // namespace
