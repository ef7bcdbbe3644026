/*
 * Turns a stored MAPS value into catalogue rows. SplitStoredMaps cuts the value at blanks, and
 * SelectStoredMaps looks up each piece as a code in era 1 and then in era 2.
 */
#include "maps/MapRotation.h"

#include "maps/MapCatalog.h"

#include <string>

const MapEntry& SelectedMap::Entry() const {
    return pCatalog->GetEntry(nRow);
}

std::vector<std::string_view> SplitStoredMaps(std::string_view stored) {
    std::vector<std::string_view> pieces;
    if (stored.empty())
        return pieces;
    // For example, "a  b" gives "a", "" and "b", and "a " gives "a" and a final empty piece.
    for (;;) {
        const std::size_t blank = stored.find(' ');
        pieces.push_back(stored.substr(0, blank));
        if (blank == std::string_view::npos)
            return pieces;
        stored.remove_prefix(blank + 1);
    }
}

std::vector<SelectedMap> SelectStoredMaps(std::string_view stored, const MapCatalog& era1, const MapCatalog& era2,
                                          std::size_t maxMaps) {
    std::vector<SelectedMap> selected;
    for (const std::string_view piece : SplitStoredMaps(stored)) {
        if (piece.empty())
            continue;
        const std::string code(piece);
        for (const MapCatalog* catalog : {&era1, &era2}) {
            for (const int row : catalog->FindByCode(code)) {
                // The limit is checked before each push, so the rows of a code held several times
                // can be cut off partway once maxMaps is reached.
                if (selected.size() >= maxMaps)
                    return selected;
                selected.push_back(SelectedMap{catalog, row});
            }
        }
    }
    return selected;
}
