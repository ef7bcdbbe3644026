#include "maps/MapCatalog.h"

// TEMPORARY STUB, replaced by the catalogue work.
MapCatalog::MapCatalog(MapEra) {}
bool MapCatalog::Append(const MapEntry&) { return false; }
std::vector<int> MapCatalog::FindByCode(const std::string&) const { return {}; }
std::vector<int> MapCatalog::FindByName(const std::string&) const { return {}; }
