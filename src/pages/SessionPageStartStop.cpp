#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "session/SessionSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstddef>

namespace {

// The name box gives at most this many bytes, as the INI file keeps no more of a name.
constexpr std::size_t kSessionNameLimit = 259;

// The first `limit` bytes of UTF-8 text, without cutting a character in two.
std::string CutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

void CSessionPage::SetRunningState(bool bRunning) {
    if (m_btnStart == nullptr || m_btnStop == nullptr)
        return;
    m_btnStart->setEnabled(!bRunning);
    m_btnStop->setEnabled(bRunning);
}

// Ticks keep coming while the box waits; the flag stops them from opening the same box again and again.
void CSessionPage::ShowStartError(const QString& text) {
    const bool bWasOpen = m_bStartMessageOpen;
    m_bStartMessageOpen = true;
    ShowErrorMessage(text);
    m_bStartMessageOpen = bWasOpen;
}

void CSessionPage::OnStart() {
    if (m_pSettings == nullptr || m_bStartMessageOpen)
        return;
    // A tick may start a session whose tab was never shown: its controls come from its record first.
    EnsureCreated();
    CSessionSettings& s = *m_pSettings;

    UpdateData(true);

    std::string name = CutUtf8(m_edtSessionName->text().toStdString(), kSessionNameLimit);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (name.empty()) {
        ShowStartError(LoadString(IDS_NO_SESSION_NAME));
        m_edtSessionName->setFocus();
        return;
    }
    s.m_strSessionName = name;
    m_edtSessionName->setText(QString::fromStdString(name));

    ReadControlsIntoRecord();
    RebuildMapStrings();
    s.SaveSettings();
    m_stCommandLine->setText(QString::fromStdString(s.BuildCommandLine(true)));

    // A click comes only from an enabled button; a tick finds Start disabled while the server is up.
    if (!m_btnStart->isEnabled())
        return;

    const QString fileName = QString::fromStdString(s.m_strAppFileName);
    switch (s.StartApp()) {
    case 1:
        SetRunningState(true);
        break;
    case 0:
        SetRunningState(false);
        ShowStartError(QStringLiteral("%1 %2.").arg(LoadString(IDS_CANNOT_OPEN_FILE), fileName));
        break;
    default: {
        // The file is there but did not run: say why, as the system put it.
        SetRunningState(false);
        QString text = QStringLiteral("%1 %2.").arg(LoadString(IDS_CANNOT_START_FILE), fileName);
        if (const std::string& reason = s.GetLastStartError(); !reason.empty())
            text += QLatin1Char('\n') + QString::fromStdString(reason);
        ShowStartError(text);
        break;
    }
    }
}

void CSessionPage::OnStop() {
    if (m_pSettings == nullptr || m_btnStop == nullptr || !m_btnStop->isVisible())
        return;
    SetRunningState(m_pSettings->StopApp() != 1);
}

// Takes effect at the next tick; only the next Start writes it to the INI file.
void CSessionPage::OnAutoRestart() {
    if (m_pSettings == nullptr || m_chkAutoRestart == nullptr)
        return;
    m_pSettings->m_nAutoRestart = m_chkAutoRestart->checkState() == Qt::Checked ? 1 : 0;
}

void CSessionPage::RefreshStartStop() {
    if (m_pSettings == nullptr || !IsCreated() || !isEnabled())
        return;
    switch (m_pSettings->CheckApp()) {
    case 0:
        SetRunningState(false);
        break;
    case 1:
        SetRunningState(true);
        break;
    default:
        break;
    }
}
