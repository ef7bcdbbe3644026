#include "ui/PropertySheet.h"

#include "ui/PropertyPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int nSelectPage)
    : QDialog(parent), m_pTabs(new QTabWidget(this)), m_pHeader(new QVBoxLayout),
      m_pOk(new QPushButton(tr("OK"), this)), m_nSelectPage(nSelectPage) {
    setWindowTitle(caption);
    m_pTabs->setObjectName(QStringLiteral("tabs"));
    m_pOk->setObjectName(QStringLiteral("btnOk"));
    // Enter in a page's text box must not close the whole sheet.
    m_pOk->setAutoDefault(false);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);

    // The header (a derived sheet's banner) runs flush with the window's edges; the tabs keep a margin.
    auto* body = new QVBoxLayout;
    body->addWidget(m_pTabs, 1);
    body->addLayout(buttons);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    body->setContentsMargins(margin, margin, margin, margin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pHeader->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_pHeader);
    layout->addLayout(body, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnCurrentChanged);
}

CPropertySheet::~CPropertySheet() {
    DetachPages();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
    const QSignalBlocker block(m_pTabs);
    m_pTabs->addTab(page, page->GetTitle());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    return m_pTabs->currentIndex();
}

bool CPropertySheet::SetActivePage(int nPage) {
    if (GetPage(nPage) == nullptr)
        return false;
    if (m_nActive < 0) {
        // Not shown yet: only choose the start page, so no page is created early.
        m_nSelectPage = nPage;
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(nPage);
        return true;
    }
    m_pTabs->setCurrentIndex(nPage);
    return true;
}

void CPropertySheet::DetachPages() {
    m_pTabs->blockSignals(true);
    m_pages.clear();
}

void CPropertySheet::showEvent(QShowEvent* event) {
    if (m_nActive < 0 && !m_pages.empty()) {
        // The first showing activates the start page; later ones only restore the window.
        {
            const QSignalBlocker block(m_pTabs);
            m_pTabs->setCurrentIndex(GetPage(m_nSelectPage) != nullptr ? m_nSelectPage : 0);
        }
        m_nActive = GetActiveIndex();
        CPropertyPage* page = GetActivePage();
        page->EnsureCreated();
        page->OnSetActive();
    }
    QDialog::showEvent(event);
}

// Enter presses the push button that has the focus and nothing else: the sheet has no default button.
void CPropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            button != nullptr && isAncestorOf(button) && button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPropertySheet::OnCurrentChanged(int nIndex) {
    if (m_nActive < 0)
        return;
    if (CPropertyPage* previous = GetPage(m_nActive); previous != nullptr && m_nActive != nIndex)
        previous->OnKillActive();
    m_nActive = nIndex;
    if (CPropertyPage* page = GetPage(nIndex)) {
        page->EnsureCreated();
        page->OnSetActive();
    }
}
