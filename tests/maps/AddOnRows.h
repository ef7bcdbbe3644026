#pragma once

#include "maps/MapCatalog.h"

#include <string>
#include <vector>

// An add-on row as "era|name|code|label1|label2|tickets1|tickets2", in the order appended.
using Rows = std::vector<std::string>;

inline std::string Describe(int era, const MapEntry& e) {
    return std::to_string(era) + "|" + e.m_strName + "|" + e.m_strCode + "|" + e.m_strSide1Label + "|" +
           e.m_strSide2Label + "|" + e.m_strSide1Tickets + "|" + e.m_strSide2Tickets;
}

// Add-on rows of both catalogues, era 1 first.
inline Rows AddOnRows(const MapCatalog& era1, const MapCatalog& era2) {
    Rows rows;
    for (int i = MapCatalog::kBuiltInRows; i < era1.GetCount(); ++i)
        rows.push_back(Describe(1, era1.GetEntry(i)));
    for (int i = MapCatalog::kBuiltInRows; i < era2.GetCount(); ++i)
        rows.push_back(Describe(2, era2.GetEntry(i)));
    return rows;
}

