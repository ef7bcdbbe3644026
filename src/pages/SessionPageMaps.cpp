#include "pages/SessionPage.h"

#include "maps/MapCatalog.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "session/SessionSettings.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <cstddef>

namespace {

// Ticket counts of this many or more are reduced by tens in the ticket boxes.
constexpr int kTicketLimit = 1000;

// A selected item keeps the bytes of its catalogue name: the shown text is decoded from them and
// cannot always give them back, and the rotation is looked up by name.
constexpr int kNameRole = Qt::UserRole;

void AppendSelectedItem(QListWidget& list, const std::string& name) {
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    item->setData(kNameRole, QByteArray::fromStdString(name));
    list.addItem(item);
}

std::string ItemName(const QListWidgetItem& item) {
    const QVariant name = item.data(kNameRole);
    return name.isValid() ? name.toByteArray().toStdString() : item.text().toStdString();
}

// The highlighted item is the selected one, whether mouse or keyboard selected it; -1 for none.
int HighlightedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> items = list.selectedItems();
    return items.size() == 1 ? list.row(items.front()) : -1;
}

// The selected map's side labels and ticket boxes, shown and hidden together.
constexpr int kSelectedDetails[] = {IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_LABEL,
                                    IDC_SEL_SIDE2_TICKETS};

bool IsStoreIndex(int index) {
    return index >= 0 && index < CSessionPage::MAX_SELECTED_MAPS;
}

} // namespace

// Filled by the program, so no selection change reaches the handlers.
void CSessionPage::FillAvailableMaps(const MapCatalog& catalog) {
    const QSignalBlocker block(m_lstAvailableMaps);
    m_lstAvailableMaps->clear();
    for (int row = 0; row < catalog.GetCount(); ++row)
        m_lstAvailableMaps->addItem(QString::fromStdString(catalog.GetEntry(row).m_strName));
}

// A stored rotation that names more maps than the list holds is cut after the last that fits, silently.
void CSessionPage::AppendSelectedMap(const MapEntry& entry) {
    const int n = m_lstSelectedMaps->count();
    AppendSelectedItem(*m_lstSelectedMaps, entry.m_strName);
    m_aTickets[static_cast<std::size_t>(n)] = TicketPair{entry.m_strSide1Tickets, entry.m_strSide2Tickets};
}

// Every row of that name contributes its code, each carrying the item's ticket counts.
void CSessionPage::AppendMapStrings(const std::string& name, int index, const MapCatalog& catalog) {
    if (m_pSettings == nullptr || !IsStoreIndex(index))
        return;
    const TicketPair& tickets = m_aTickets[static_cast<std::size_t>(index)];
    for (int row : catalog.FindByName(name)) {
        const std::string& code = catalog.GetEntry(row).m_strCode;
        m_pSettings->m_strMaps += code + ' ';
        m_pSettings->m_strMapArgs += code + ' ' + tickets.m_strSide1 + ' ' + tickets.m_strSide2 + ' ';
    }
}

// Before the page has controls it has no rotation of its own, and the record keeps the stored one.
void CSessionPage::RebuildMapStrings() {
    if (m_pSettings == nullptr || !IsCreated())
        return;
    m_pSettings->m_strMaps.clear();
    m_pSettings->m_strMapArgs.clear();
    for (int i = 0; i < m_lstSelectedMaps->count(); ++i) {
        const std::string name = ItemName(*m_lstSelectedMaps->item(i));
        AppendMapStrings(name, i, m_catalogEra1);
        AppendMapStrings(name, i, m_catalogEra2);
    }
}

bool CSessionPage::AddCatalogRow(int row) {
    if (!IsCreated())
        return false;
    const int n = m_lstSelectedMaps->count();
    if (n >= MAX_SELECTED_MAPS) {
        ShowErrorMessage(LoadString(IDS_MAX_MAPS));
        return false;
    }
    const MapCatalog& catalog = CurrentCatalog();
    if (row < 0 || row >= catalog.GetCount())
        return false;
    const MapEntry& entry = catalog.GetEntry(row);
    AppendSelectedMap(entry);
    m_stSelectedCount->setText(QString::number(n + 1));
    return true;
}

// Later pairs move up with their items. The pair behind the new last item keeps its texts until an
// item is added there. Nothing is highlighted afterwards, though the list would pick a neighbour.
bool CSessionPage::RemoveSelectedAt(int index) {
    if (!IsCreated() || index < 0 || index >= m_lstSelectedMaps->count())
        return false;
    {
        const QSignalBlocker block(m_lstSelectedMaps);
        delete m_lstSelectedMaps->takeItem(index);
        m_lstSelectedMaps->selectionModel()->clear();
    }
    const int n = m_lstSelectedMaps->count();
    m_stSelectedCount->setText(QString::number(n));
    for (int k = index; k < n; ++k)
        m_aTickets[static_cast<std::size_t>(k)] = m_aTickets[static_cast<std::size_t>(k) + 1];
    return true;
}

// Filling the boxes changes their texts, which runs the ticket handlers for the highlighted item.
void CSessionPage::ShowSelectedDetails(const std::string& name, int index, const MapCatalog& catalog) {
    if (!IsCreated() || !IsStoreIndex(index))
        return;
    for (int row : catalog.FindByName(name)) {
        const MapEntry& entry = catalog.GetEntry(row);
        m_stSelSide1Label->setText(QString::fromStdString(entry.m_strSide1Label));
        m_edtSelSide1Tickets->setText(QString::fromStdString(m_aTickets[static_cast<std::size_t>(index)].m_strSide1));
        m_stSelSide2Label->setText(QString::fromStdString(entry.m_strSide2Label));
        m_edtSelSide2Tickets->setText(QString::fromStdString(m_aTickets[static_cast<std::size_t>(index)].m_strSide2));
        for (int id : kSelectedDetails)
            ShowDlgItem(id, true);
    }
}

void CSessionPage::OnEra1() {
    if (!IsCreated() || m_nEra == 1)
        return;
    FillAvailableMaps(m_catalogEra1);
    m_nEra = 1;
}

// The selected list and its tickets stay: a rotation may mix the eras.
void CSessionPage::OnEra2() {
    if (!IsCreated() || m_nEra == 0)
        return;
    FillAvailableMaps(m_catalogEra2);
    m_nEra = 0;
}

// The same map may be added again; each copy has its own ticket counts.
void CSessionPage::OnAdd() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstAvailableMaps);
    if (row >= 0)
        AddCatalogRow(row);
}

// Stops at the first map that does not fit, so a full list gives one message per click.
void CSessionPage::OnAddAll() {
    if (!IsCreated())
        return;
    for (int i = 0; i < m_lstAvailableMaps->count(); ++i) {
        if (!AddCatalogRow(i))
            break;
    }
}

// The ticket controls keep showing the removed item until another is highlighted.
void CSessionPage::OnDelete() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstSelectedMaps);
    if (row >= 0)
        RemoveSelectedAt(row);
    if (m_lstSelectedMaps->count() == 0) {
        for (int id : kSelectedDetails)
            ShowDlgItem(id, false);
    }
}

void CSessionPage::OnDeleteAll() {
    if (!IsCreated())
        return;
    {
        const QSignalBlocker block(m_lstSelectedMaps);
        m_lstSelectedMaps->clear();
    }
    m_aTickets.fill(TicketPair{});
    m_stSelectedCount->setText(QStringLiteral("0"));
    for (int id : kSelectedDetails)
        ShowDlgItem(id, false);
}

// Once shown, these four stay, also across era changes, showing the last highlighted map.
void CSessionPage::OnSelChangeAvailable() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstAvailableMaps);
    const MapCatalog& catalog = CurrentCatalog();
    if (row < 0 || row >= catalog.GetCount())
        return;
    const MapEntry& entry = catalog.GetEntry(row);
    m_stAvailSide1Label->setText(QString::fromStdString(entry.m_strSide1Label));
    m_stAvailSide1Tickets->setText(QString::fromStdString(entry.m_strSide1Tickets));
    m_stAvailSide2Label->setText(QString::fromStdString(entry.m_strSide2Label));
    m_stAvailSide2Tickets->setText(QString::fromStdString(entry.m_strSide2Tickets));
    for (QLabel* label : {m_stAvailSide1Label, m_stAvailSide1Tickets, m_stAvailSide2Label, m_stAvailSide2Tickets})
        label->show();
}

// Losing the highlight changes nothing shown.
void CSessionPage::OnSelChangeSelected() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstSelectedMaps);
    if (row < 0)
        return;
    const std::string name = ItemName(*m_lstSelectedMaps->item(row));
    ShowSelectedDetails(name, row, m_catalogEra1);
    ShowSelectedDetails(name, row, m_catalogEra2);
}

namespace {

// The box's final text belongs to the highlighted item; with none highlighted no pair changes. A number
// of 1000 or more is cut by tens at once: setting the shorter text runs the handler one more time only.
void UpdateTicketBox(QLineEdit& box, int highlighted,
                     std::array<CSessionPage::TicketPair, CSessionPage::MAX_SELECTED_MAPS>& store,
                     std::string CSessionPage::TicketPair::*side) {
    int number = CSessionPage::LeadingInteger(box.text());
    if (number >= kTicketLimit) {
        while (number >= kTicketLimit)
            number /= 10;
        box.setText(QString::number(number));
    }
    if (IsStoreIndex(highlighted))
        store[static_cast<std::size_t>(highlighted)].*side = box.text().toStdString();
}

} // namespace

void CSessionPage::OnUpdateSide1Tickets() {
    if (IsCreated())
        UpdateTicketBox(*m_edtSelSide1Tickets, HighlightedRow(*m_lstSelectedMaps), m_aTickets, &TicketPair::m_strSide1);
}

void CSessionPage::OnUpdateSide2Tickets() {
    if (IsCreated())
        UpdateTicketBox(*m_edtSelSide2Tickets, HighlightedRow(*m_lstSelectedMaps), m_aTickets, &TicketPair::m_strSide2);
}
