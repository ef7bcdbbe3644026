#pragma once

#include <string>

class MapCatalog;

// Appends the maps of every <baseDir>/AddOn/<subdirectory>/mapinfo.txt to the catalogues.
void DiscoverAddOnMaps(const std::string& baseDir, MapCatalog& era1, MapCatalog& era2);

// Reads one mapinfo.txt and appends its records; "ODW" selects era 1, anything else era 2.
void LoadMapInfoFile(const std::string& path, MapCatalog& era1, MapCatalog& era2);
