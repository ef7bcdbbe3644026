#pragma once

#include <string>

class MapCatalog;

// Appends the maps of every <baseDir>/AddOn/<subdirectory>/mapinfo.txt to the catalogues.
// Subdirectories are read in ascending byte order of their names, so every file system gives
// the same rows; files directly in AddOn and deeper directories are not read.
void DiscoverAddOnMaps(const std::string& baseDir, MapCatalog& era1, MapCatalog& era2);

// Reads one mapinfo.txt and appends its records; "ODW" selects era 1, anything else era 2.
// A record is a line of seven comma-separated fields, the last taking the rest of the line; one whose
// code or ticket counts hold a blank is malformed and skipped.
// Nothing is reported: a file that is missing, unreadable or not a regular file adds nothing,
// and a record for a full catalogue is dropped. Only the first kMaxMapInfoBytes of the file are read,
// and of a line only its first kMaxMapInfoLineBytes (platform/InputLimits.h).
void LoadMapInfoFile(const std::string& path, MapCatalog& era1, MapCatalog& era2);
