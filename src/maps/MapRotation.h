#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class MapCatalog;
struct MapEntry;

// One map of a rotation: a row of one of the two catalogues.
struct SelectedMap {
    const MapCatalog* pCatalog = nullptr;
    int nRow = 0;

    const MapEntry& Entry() const;
    bool operator==(const SelectedMap&) const = default;
};

// The pieces of a stored rotation (the MAPS value), split at every single blank: two blanks in a row give
// an empty piece, and the text after the last blank is the last piece. An empty text has no pieces.
std::vector<std::string_view> SplitStoredMaps(std::string_view stored);

// The maps a stored rotation selects, in list order: for each piece every era-1 row with that code, then
// every era-2 row. An empty piece names no map (add-on rows may lack a code), and a code no row holds
// selects nothing. The list stops growing at `maxMaps`, the most a session page can hold.
std::vector<SelectedMap> SelectStoredMaps(std::string_view stored, const MapCatalog& era1, const MapCatalog& era2,
                                          std::size_t maxMaps);
