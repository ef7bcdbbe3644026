#include "pages/SessionPage.h"

#include "session/SessionSettings.h"
#include "session/StatusText.h"

#include <QLabel>

// Plain text (the server's last words may look like markup), selectable, and read out by a screen reader
// as the label's own text; the tooltip holds it whole should the line be too narrow.
void CSessionPage::ShowServerStatus() {
    if (GetSettings() == nullptr || m_stServerStatus == nullptr)
        return;
    const QString text = QString::fromStdString(StatusText(GetSettings()->GetStatus()));
    if (m_stServerStatus->text() != text) {
        m_stServerStatus->setText(text);
        m_stServerStatus->setToolTip(text);
    }
}

StatusIcon CSessionPage::GetStatusIcon() const {
    return GetSettings() != nullptr ? StatusIconFor(GetSettings()->GetStatus()) : StatusIcon::Stopped;
}
