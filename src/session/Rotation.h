#pragma once

#include "maps/MapCatalog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct MapEntry;

// The map rotation of one session as the operator edits it: the selected maps in order, each with its own
// pair of ticket texts, and which era's catalogue is on offer. It writes the record's MAPS text and map
// arguments, and reads a stored MAPS text back.
class Rotation final {
public:
    static constexpr int kMaxMaps = 24;
    // Ticket counts of this many or more are cut by tens.
    static constexpr int kTicketLimit = 1000;

    struct Tickets {
        std::string m_strSide1;
        std::string m_strSide2;
    };
    enum class Side { Side1, Side2 };
    enum class AddResult { Added, Full, NoSuchRow };

    // The catalogues are read, never changed, and must outlive the rotation.
    Rotation(const MapCatalog& era1, const MapCatalog& era2);

    int GetCount() const { return static_cast<int>(m_names.size()); }
    // The catalogue name of a selected map, as its bytes stand in the catalogue.
    const std::string& GetName(int index) const { return m_names[static_cast<std::size_t>(index)]; }
    // The ticket store keeps a slot for every place in the list; a slot past the end keeps what it held.
    const std::array<Tickets, kMaxMaps>& GetTickets() const { return m_aTickets; }

    MapEra GetEra() const { return m_era; }
    void SetEra(MapEra era) { m_era = era; }
    const MapCatalog& CurrentCatalog() const { return m_era == MapEra::Era1 ? m_era1 : m_era2; }

    // Appends row `row` of the current era's catalogue with its default tickets. The same map may be added
    // again; each copy has its own tickets.
    AddResult Add(int row);
    // Appends every row of the current catalogue, stopping at the first that does not fit.
    AddResult AddAll();
    // Later maps move up with their tickets; false for an index outside the list.
    bool Remove(int index);
    void Clear();

    // Replaces the list with the maps a stored MAPS text selects (at most kMaxMaps).
    void LoadStored(std::string_view stored);

    // The text a ticket box shows for `typed`: a leading number of kTicketLimit or more is cut by tens,
    // anything else stays as typed.
    static std::string TicketText(const std::string& typed);
    // Stores the text for one side of a selected map (after TicketText) and returns it; a ticket box with no
    // map highlighted (index -1) changes no pair.
    std::string SetTickets(int index, Side side, const std::string& typed);

    // The last catalogue row, era 1 first, that shares the name of selected map `index`: its side labels
    // are what the ticket boxes are labelled with. Null for an index outside the store or a name no row has.
    const MapEntry* FindDetails(int index) const;

    // MAPS and the map arguments: every catalogue row named like a selected map gives its code (era 1's rows,
    // then era 2's), each with that map's tickets.
    void BuildMapStrings(std::string& maps, std::string& mapArgs) const;

private:
    static bool IsStoreIndex(int index) { return index >= 0 && index < kMaxMaps; }
    void Append(const MapEntry& entry);

    const MapCatalog& m_era1;
    const MapCatalog& m_era2;
    MapEra m_era = MapEra::Era1;
    std::vector<std::string> m_names;
    std::array<Tickets, kMaxMaps> m_aTickets;
};
