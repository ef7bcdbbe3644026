// Runs the add-on discovery once over <dir>/AddOn, as Tarnwick does at start-up, or builds such a tree.
//   bench_discovery_once <dir>
//   bench_discovery_once make <dir> <directories> <records>

#include "BenchDirectory.h"
#include "maps/AddOnDiscovery.h"
#include "maps/MapCatalog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "make") {
        MakeAddOnTree(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <dir> | make <dir> <directories> <records>\n", argv[0]);
        return 2;
    }
    MapCatalog era1(MapEra::Era1);
    MapCatalog era2(MapEra::Era2);
    DiscoverAddOnMaps(argv[1], era1, era2);
    // Both full means every directory was found; the exit code keeps the work from being skipped unnoticed.
    return era1.GetCount() == MapCatalog::kMaxRows && era2.GetCount() == MapCatalog::kMaxRows ? 0 : 1;
}
