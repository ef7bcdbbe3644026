#pragma once

#include "maps/MapCatalog.h"

#include <array>

// One built-in row as plain character data, so the tables are constant-initialised and ready
// before any global catalogue is constructed from them.
struct BuiltInMap {
    const char* pszName;
    const char* pszCode;
    const char* pszSide1Label;
    const char* pszSide2Label;
    const char* pszSide1Tickets;
    const char* pszSide2Tickets;
};

using BuiltInMapTable = std::array<BuiltInMap, MapCatalog::kBuiltInRows>;

// The maps every installation of the game has, in the order the session page lists them.
const BuiltInMapTable& BuiltInMaps(MapEra era);
