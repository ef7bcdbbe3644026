#include "pages/SessionPage.h"

#include "platform/CurrentDirectory.h"
#include "res/Resource.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"

#include <QLabel>

namespace {

// Until its first start a session names the folder Tarnwick works in: there it looks for the server program
// and its files, and a start from the desktop's menu may have chosen it without the operator knowing.
QString PageStatusText(const ServerStatus& status) {
    QString text = QString::fromStdString(StatusText(status));
    if (status.state == ServerState::Stopped && !status.lastEnd)
        text += QStringLiteral(". Working folder: ") + QString::fromStdString(platform::CurrentDirectory());
    return text;
}

} // namespace

// Plain text (the server's last words may look like markup), selectable, and read out by a screen reader
// as the label's own text; the tooltip holds it whole should a word be too long for the line.
void CSessionPage::ShowServerStatus() {
    if (GetSettings() == nullptr || m_stServerStatus == nullptr)
        return;
    const QString text = PageStatusText(GetSettings()->GetStatus());
    if (m_stServerStatus->text() != text) {
        SetItemText(IDC_SERVER_STATUS, text);
        m_stServerStatus->setToolTip(text);
    }
}

StatusIcon CSessionPage::GetStatusIcon() const {
    return GetSettings() != nullptr ? StatusIconFor(GetSettings()->GetStatus()) : StatusIcon::Stopped;
}
