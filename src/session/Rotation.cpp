/*
 * Keeps a session's rotation as a list of catalogue names beside a fixed array of ticket pairs,
 * one slot per list position. Add, AddAll and LoadStored all go through Append, which fills the
 * new map's slot before adding its name. Remove shifts later slots up, and BuildMapStrings looks
 * each name up again in both catalogues.
 */
#include "session/Rotation.h"

#include "maps/MapRotation.h"
#include "platform/ProfileFile.h"

Rotation::Rotation(const MapCatalog& era1, const MapCatalog& era2) : m_era1(era1), m_era2(era2) {}

void Rotation::Append(const MapEntry& entry) {
    // The slot index is the count before push_back, which is the new map's own index. Add keeps
    // the count below kMaxMaps with its check, and LoadStored by passing the limit.
    m_aTickets[m_names.size()] = Tickets{entry.m_strSide1Tickets, entry.m_strSide2Tickets};
    m_names.push_back(entry.m_strName);
}

Rotation::AddResult Rotation::Add(int row) {
    if (GetCount() >= kMaxMaps)
        return AddResult::Full;
    const MapCatalog& catalog = CurrentCatalog();
    if (row < 0 || row >= catalog.GetCount())
        return AddResult::NoSuchRow;
    Append(catalog.GetEntry(row));
    return AddResult::Added;
}

// A full list stops the run at once, so a click on a full list gives one message.
Rotation::AddResult Rotation::AddAll() {
    for (int row = 0; row < CurrentCatalog().GetCount(); ++row) {
        if (const AddResult result = Add(row); result != AddResult::Added)
            return result;
    }
    return AddResult::Added;
}

// The slot behind the new last map keeps its texts until a map is added there.
bool Rotation::Remove(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    m_names.erase(m_names.begin() + index);
    for (int k = index; k < GetCount(); ++k)
        m_aTickets[static_cast<std::size_t>(k)] = m_aTickets[static_cast<std::size_t>(k) + 1];
    return true;
}

void Rotation::Clear() {
    m_names.clear();
    // Unlike Remove, Clear also empties every ticket slot.
    m_aTickets.fill(Tickets{});
}

void Rotation::LoadStored(std::string_view stored) {
    m_names.clear();
    for (const SelectedMap& map : SelectStoredMaps(stored, m_era1, m_era2, kMaxMaps))
        Append(map.Entry());
}

// A number of 1000 or more loses digits until it is under the limit, so "12345" gives "123".
// Whatever followed the number in the typed text is dropped.
std::string Rotation::TicketText(const std::string& typed) {
    int number = platform::ParseLeadingInt(typed);
    if (number < kTicketLimit)
        return typed;
    while (number >= kTicketLimit)
        number /= 10;
    return std::to_string(number);
}

std::string Rotation::SetTickets(int index, Side side, const std::string& typed) {
    std::string text = TicketText(typed);
    if (IsStoreIndex(index)) {
        Tickets& pair = m_aTickets[static_cast<std::size_t>(index)];
        (side == Side::Side1 ? pair.m_strSide1 : pair.m_strSide2) = text;
    }
    return text;
}

const MapEntry* Rotation::FindDetails(int index) const {
    if (!IsStoreIndex(index) || index >= GetCount())
        return nullptr;
    const MapEntry* found = nullptr;
    for (const MapCatalog* catalog : {&m_era1, &m_era2}) {
        for (int row : catalog->FindByName(GetName(index)))
            found = &catalog->GetEntry(row);
    }
    return found;
}

void Rotation::BuildMapStrings(std::string& maps, std::string& mapArgs) const {
    maps.clear();
    mapArgs.clear();
    // Each row of either catalogue that carries the map's name adds its code, so a name found in
    // both eras gives two codes with the same tickets. Each item, the last included, ends in a
    // blank.
    for (int i = 0; i < GetCount() && IsStoreIndex(i); ++i) {
        const Tickets& tickets = m_aTickets[static_cast<std::size_t>(i)];
        for (const MapCatalog* catalog : {&m_era1, &m_era2}) {
            for (int row : catalog->FindByName(GetName(i))) {
                const std::string& code = catalog->GetEntry(row).m_strCode;
                maps += code + ' ';
                mapArgs += code + ' ' + tickets.m_strSide1 + ' ' + tickets.m_strSide2 + ' ';
            }
        }
    }
}
