#include "ui/PropertySheet.h"

#include "ui/PageScrollArea.h"
#include "ui/PropertyPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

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

    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnCurrentChanged);
}

CPropertySheet::~CPropertySheet() {
    DetachPages();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
    const QSignalBlocker block(m_pTabs);
    m_pTabs->addTab(new CPageScrollArea(page), page->GetTitle());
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

QSize CPropertySheet::EstimatedDecoration() const {
    // Title bars of the usual desktops are about two lines of the window's font high.
    const int border = 4;
    return QSize(2 * border, 2 * fontMetrics().height() + 2 * border);
}

void CPropertySheet::FitToScreen() {
    const QSize natural = sizeHint();
    // Where the pages scroll up and down, the window is wider by the scroll bar, so that they need not also
    // scroll sideways. The operator may make it larger: the pages grow with it.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QScreen* display = screen();
    if (display == nullptr) {
        resize(natural);
        return;
    }
    const QRect available = display->availableGeometry();
    QSize decoration = frameGeometry().size() - geometry().size();
    if (decoration.height() <= 0)
        decoration = EstimatedDecoration(); // not framed yet
    const QSize room = available.size() - decoration;
    QSize fit = natural;
    if (fit.height() > room.height())
        fit = QSize(fit.width() + scrollBar, room.height());
    fit = fit.boundedTo(room).expandedTo(minimumSizeHint());
    resize(fit);
    if (!isVisible() || frameGeometry().size() == geometry().size())
        return;
    // Once framed, the whole frame is kept on the screen.
    QRect frame = frameGeometry();
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void CPropertySheet::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The window manager has framed the window: fit again with the real frame.
    if (m_bRefitWhenFramed && frameGeometry().size() != geometry().size()) {
        m_bRefitWhenFramed = false;
        FitToScreen();
    }
}

void CPropertySheet::showEvent(QShowEvent* event) {
    if (!m_bFitted) {
        m_bFitted = true;
        FitToScreen();
        m_bRefitWhenFramed = frameGeometry().size() == geometry().size();
    }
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
