#include "pages/SessionPage.h"

#include "maps/MapCatalog.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

// A selected item keeps the bytes of its catalogue name: the shown text is decoded from them and
// cannot always give them back.
constexpr int kNameRole = Qt::UserRole;

void AppendSelectedItem(QListWidget& list, const std::string& name) {
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    item->setData(kNameRole, QByteArray::fromStdString(name));
    list.addItem(item);
}

// The highlighted item is the selected one, whether mouse or keyboard selected it; -1 for none.
int HighlightedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> items = list.selectedItems();
    return items.size() == 1 ? list.row(items.front()) : -1;
}

// The selected map's side labels and ticket boxes, shown and hidden together.
constexpr int kSelectedDetails[] = {IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_LABEL,
                                    IDC_SEL_SIDE2_TICKETS};

} // namespace

// Filled by the program, so no selection change reaches the handlers.
void CSessionPage::FillAvailableMaps() {
    const MapCatalog& catalog = m_session.GetRotation().CurrentCatalog();
    const QSignalBlocker block(m_lstAvailableMaps);
    m_lstAvailableMaps->clear();
    for (int row = 0; row < catalog.GetCount(); ++row)
        m_lstAvailableMaps->addItem(QString::fromStdString(catalog.GetEntry(row).m_strName));
}

void CSessionPage::FillSelectedMaps() {
    const Rotation& rotation = m_session.GetRotation();
    const QSignalBlocker block(m_lstSelectedMaps);
    m_lstSelectedMaps->clear();
    for (int i = 0; i < rotation.GetCount(); ++i)
        AppendSelectedItem(*m_lstSelectedMaps, rotation.GetName(i));
}

void CSessionPage::ShowSelectedCount() {
    m_stSelectedCount->setText(QString::number(m_session.GetRotation().GetCount()));
}

// Before the page has controls it has no rotation of its own, and the record keeps the stored one.
void CSessionPage::RebuildMapStrings() {
    if (IsCreated())
        m_session.RebuildMapStrings();
}

bool CSessionPage::AddCatalogRow(int row) {
    if (!IsCreated())
        return false;
    switch (m_session.GetRotation().Add(row)) {
    case Rotation::AddResult::Added:
        break;
    case Rotation::AddResult::Full:
        ShowErrorMessage(LoadResourceString(IDS_MAX_MAPS));
        return false;
    case Rotation::AddResult::NoSuchRow:
        return false;
    }
    const Rotation& rotation = m_session.GetRotation();
    AppendSelectedItem(*m_lstSelectedMaps, rotation.GetName(rotation.GetCount() - 1));
    ShowSelectedCount();
    return true;
}

// Nothing is highlighted afterwards, though the list would pick a neighbour.
bool CSessionPage::RemoveSelectedAt(int index) {
    if (!IsCreated() || index >= m_lstSelectedMaps->count() || !m_session.GetRotation().Remove(index))
        return false;
    {
        const QSignalBlocker block(m_lstSelectedMaps);
        delete m_lstSelectedMaps->takeItem(index);
        m_lstSelectedMaps->selectionModel()->clear();
    }
    ShowSelectedCount();
    return true;
}

// Filling the boxes changes their texts, which runs the ticket handlers for the highlighted item.
void CSessionPage::ShowSelectedDetails(int index) {
    const MapEntry* entry = m_session.GetRotation().FindDetails(index);
    if (entry == nullptr)
        return;
    const TicketPair& tickets = GetTickets()[static_cast<std::size_t>(index)];
    m_stSelSide1Label->setText(QString::fromStdString(entry->m_strSide1Label));
    m_edtSelSide1Tickets->setText(QString::fromStdString(tickets.m_strSide1));
    m_stSelSide2Label->setText(QString::fromStdString(entry->m_strSide2Label));
    m_edtSelSide2Tickets->setText(QString::fromStdString(tickets.m_strSide2));
    for (int id : kSelectedDetails)
        ShowDlgItem(id, true);
}

void CSessionPage::OnEra1() {
    if (!IsCreated() || m_session.GetRotation().GetEra() == MapEra::Era1)
        return;
    m_session.GetRotation().SetEra(MapEra::Era1);
    FillAvailableMaps();
}

// The selected list and its tickets stay: a rotation may mix the eras.
void CSessionPage::OnEra2() {
    if (!IsCreated() || m_session.GetRotation().GetEra() == MapEra::Era2)
        return;
    m_session.GetRotation().SetEra(MapEra::Era2);
    FillAvailableMaps();
}

void CSessionPage::OnAdd() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstAvailableMaps);
    if (row >= 0)
        AddCatalogRow(row);
}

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
    m_session.GetRotation().Clear();
    FillSelectedMaps();
    ShowSelectedCount();
    for (int id : kSelectedDetails)
        ShowDlgItem(id, false);
}

// Once shown, these four stay, also across era changes, showing the last highlighted map.
void CSessionPage::OnSelChangeAvailable() {
    if (!IsCreated())
        return;
    const int row = HighlightedRow(*m_lstAvailableMaps);
    const MapCatalog& catalog = m_session.GetRotation().CurrentCatalog();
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
    if (row >= 0)
        ShowSelectedDetails(row);
}

// The box's final text belongs to the highlighted item; with none highlighted no pair changes. When the
// session shortens the text, setting it runs this handler once more, with the short text.
void CSessionPage::UpdateTicketBox(QLineEdit& box, Rotation::Side side) {
    const QString typed = box.text();
    const QString shown = QString::fromStdString(
        m_session.GetRotation().SetTickets(HighlightedRow(*m_lstSelectedMaps), side, typed.toStdString()));
    if (shown != typed)
        box.setText(shown);
}

void CSessionPage::OnUpdateSide1Tickets() {
    if (IsCreated())
        UpdateTicketBox(*m_edtSelSide1Tickets, Rotation::Side::Side1);
}

void CSessionPage::OnUpdateSide2Tickets() {
    if (IsCreated())
        UpdateTicketBox(*m_edtSelSide2Tickets, Rotation::Side::Side2);
}
