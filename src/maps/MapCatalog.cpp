/*
 * Builds an era's catalogue from its built-in table and then grows it only by appends. Both
 * lookups scan only the rows in use, so the unused tail of storage is never matched.
 */
#include "maps/MapCatalog.h"

#include "maps/BuiltInMaps.h"

// m_nCount already starts at kBuiltInRows, so filling the first 14 rows needs no count update.
MapCatalog::MapCatalog(MapEra era) {
    const BuiltInMapTable& table = BuiltInMaps(era);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const BuiltInMap& row = table[i];
        m_aEntries[i] = MapEntry{row.pszName,       row.pszCode,         row.pszSide1Label,
                                 row.pszSide2Label, row.pszSide1Tickets, row.pszSide2Tickets};
    }
}

// Refuses once 63 rows are held, which leaves storage row 63 empty; after the 14 built-in rows
// there is room for 49 add-on rows.
bool MapCatalog::Append(const MapEntry& entry) {
    if (m_nCount >= kMaxRows)
        return false;
    m_aEntries[static_cast<std::size_t>(m_nCount)] = entry;
    ++m_nCount;
    return true;
}

namespace {

// Compares the member chosen by the pointer-to-member with exact string equality; every matching
// row comes back, in ascending row order.
template <typename Field>
std::vector<int> FindRows(const std::array<MapEntry, MapCatalog::kStorageRows>& rows, int nCount,
                          const std::string& text, Field field) {
    std::vector<int> found;
    for (int i = 0; i < nCount; ++i) {
        if (rows[static_cast<std::size_t>(i)].*field == text)
            found.push_back(i);
    }
    return found;
}

} // namespace

std::vector<int> MapCatalog::FindByCode(const std::string& code) const {
    return FindRows(m_aEntries, m_nCount, code, &MapEntry::m_strCode);
}

std::vector<int> MapCatalog::FindByName(const std::string& name) const {
    return FindRows(m_aEntries, m_nCount, name, &MapEntry::m_strName);
}
