#pragma once

#include "maps/MapEntry.h"

#include <array>
#include <string>
#include <vector>

enum class MapEra { Era1, Era2 };

// One era's table of maps: the 14 built-in rows, then the add-on rows in reading order.
// Rows are only appended, so a row's index is stable for the whole run.
class MapCatalog final {
public:
    static constexpr int kStorageRows = 64;
    static constexpr int kMaxRows = 63; // the last storage row always stays empty
    static constexpr int kBuiltInRows = 14;

    explicit MapCatalog(MapEra era);

    int GetCount() const { return m_nCount; }
    const MapEntry& GetEntry(int i) const { return m_aEntries[static_cast<std::size_t>(i)]; }
    bool Append(const MapEntry& entry);

    // Every row whose code / display name equals the text exactly, in row order.
    std::vector<int> FindByCode(const std::string& code) const;
    std::vector<int> FindByName(const std::string& name) const;

private:
    std::array<MapEntry, kStorageRows> m_aEntries;
    int m_nCount = kBuiltInRows;
};
