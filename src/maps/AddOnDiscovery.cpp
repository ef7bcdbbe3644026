#include "maps/AddOnDiscovery.h"

#include "maps/MapCatalog.h"

// TEMPORARY STUB, replaced by the add-on discovery work.
void DiscoverAddOnMaps(const std::string&, MapCatalog&, MapCatalog&) {}
void LoadMapInfoFile(const std::string&, MapCatalog&, MapCatalog&) {}
