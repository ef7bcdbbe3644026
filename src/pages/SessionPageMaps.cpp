#include "pages/SessionPage.h"

#include "maps/MapCatalog.h"

#include <QListWidget>

void CSessionPage::FillAvailableMaps(const MapCatalog& catalog) {
    m_lstAvailableMaps->clear();
    for (int row = 0; row < catalog.GetCount(); ++row)
        m_lstAvailableMaps->addItem(QString::fromStdString(catalog.GetEntry(row).m_strName));
}

// A stored rotation that names more maps than the list holds is cut after the last that fits, silently.
void CSessionPage::AddSelectedByCode(const std::string& code, const MapCatalog& catalog) {
    for (int row : catalog.FindByCode(code)) {
        const int n = m_lstSelectedMaps->count();
        if (n >= MAX_SELECTED_MAPS)
            return;
        const MapEntry& entry = catalog.GetEntry(row);
        m_lstSelectedMaps->addItem(QString::fromStdString(entry.m_strName));
        m_aTickets[static_cast<std::size_t>(n)] = TicketPair{entry.m_strSide1Tickets, entry.m_strSide2Tickets};
    }
}

// TEMPORARY STUBS (map selection lists) below.
void CSessionPage::AppendMapStrings(const std::string&, int, const MapCatalog&) {}
bool CSessionPage::AddCatalogRow(int) {
    return false;
}
bool CSessionPage::RemoveSelectedAt(int) {
    return true;
}
void CSessionPage::ShowSelectedDetails(const std::string&, int, const MapCatalog&) {}
void CSessionPage::RebuildMapStrings() {}
void CSessionPage::OnEra1() {}
void CSessionPage::OnEra2() {}
void CSessionPage::OnAdd() {}
void CSessionPage::OnAddAll() {}
void CSessionPage::OnDelete() {}
void CSessionPage::OnDeleteAll() {}
void CSessionPage::OnSelChangeAvailable() {}
void CSessionPage::OnSelChangeSelected() {}
void CSessionPage::OnUpdateSide1Tickets() {}
void CSessionPage::OnUpdateSide2Tickets() {}
