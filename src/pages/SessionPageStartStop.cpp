#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "ui/TextView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A tick may start a session whose tab was never shown: its controls come from its record first.
std::string CSessionPage::ReadSessionName(const std::string& /*stored*/) {
    EnsureCreated();
    UpdateData(true);
    return m_edtSessionName->text().toStdString();
}

void CSessionPage::ShowSessionName(const std::string& name) {
    m_edtSessionName->setText(QString::fromStdString(name));
}

void CSessionPage::ShowCommandLine(const std::string& line) {
    m_stCommandLine->setText(QString::fromStdString(line));
}

// Running: Start disabled, Stop enabled; stopped: the reverse. Start, Stop and the tick all come here, so the
// status line and the tab icons follow from here too.
void CSessionPage::ShowState(SessionState state) {
    // Every tick reports the state; the status line, the tab's icon and tip change only when there is news.
    std::string status = GetSettings() != nullptr ? StatusText(GetSettings()->GetStatus()) : std::string();
    if (!m_bStateShown || state != m_stateShown || status != m_strStatusShown) {
        m_bStateShown = true;
        m_stateShown = state;
        m_strStatusShown = std::move(status);
        ShowServerStatus();
        emit serverStatusChanged();
    }
    if (m_btnStart == nullptr || m_btnStop == nullptr)
        return;
    // The button the operator just pressed is disabled; the keyboard goes on to the next action (Stop after
    // Start, Start once a Stop has ended the server) instead of landing on whatever control follows.
    const bool bStartHadFocus = m_btnStart->hasFocus();
    const bool bStopHadFocus = m_btnStop->hasFocus() || m_bFocusStartWhenStopped;
    // Stopping: neither, until the server is gone.
    m_btnStart->setEnabled(state == SessionState::Stopped);
    m_btnStop->setEnabled(state == SessionState::Running);
    m_bFocusStartWhenStopped = state != SessionState::Stopped && state != SessionState::Running && bStopHadFocus;
    if (state == SessionState::Running && bStartHadFocus)
        m_btnStop->setFocus(Qt::OtherFocusReason);
    else if (state == SessionState::Stopped && bStopHadFocus)
        m_btnStart->setFocus(Qt::OtherFocusReason);
}

void CSessionPage::ShowAutoRestart(bool bOn) {
    if (m_chkAutoRestart != nullptr)
        m_chkAutoRestart->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
}

// A tick's box names its session: the tab on view may be the other one.
void CSessionPage::ShowStartResult(const StartResult& result) {
    const QString fileName = QString::fromStdString(result.fileName);
    QString text;
    QWidget* focus = nullptr;
    switch (result.outcome) {
    case StartOutcome::NameEmpty:
        text = LoadResourceString(IDS_NO_SESSION_NAME);
        focus = m_edtSessionName;
        break;
    case StartOutcome::PasswordBlank:
        text = LoadResourceString(IDS_PASSWORD_BLANK);
        focus = GetDlgItem(IDC_PASSWORD);
        break;
    case StartOutcome::FileMissing:
        text = QStringLiteral("%1 %2.").arg(LoadResourceString(IDS_CANNOT_OPEN_FILE), fileName);
        break;
    case StartOutcome::CannotStart:
        text = QStringLiteral("%1 %2.").arg(LoadResourceString(IDS_CANNOT_START_FILE), fileName);
        if (!result.reason.empty())
            text += QLatin1Char('\n') + QString::fromStdString(result.reason);
        break;
    case StartOutcome::PasswordUnknown:
        text = QString::fromStdString(result.reason) +
               QStringLiteral("\nThe session is not started without its password: type it again, or mend the file, "
                              "and press Start.");
        focus = GetDlgItem(IDC_PASSWORD);
        break;
    case StartOutcome::Started:
    case StartOutcome::AlreadyRunning:
    case StartOutcome::Busy:
        return;
    }
    if (result.automatic)
        text = GetTitle() + QStringLiteral(": ") + text;
    ShowErrorMessage(text);
    if (focus != nullptr)
        focus->setFocus();
}

void CSessionPage::ShowPassword(const std::string& password) {
    m_strPassword = password;
    if (IsCreated())
        SetItemText(IDC_PASSWORD, QString::fromStdString(password));
}

void CSessionPage::SetRunningState(bool bRunning) {
    m_session.SetState(bRunning ? SessionState::Running : SessionState::Stopped);
}

void CSessionPage::OnStart() {
    m_session.Start();
}

// Only the button on view stops the server.
void CSessionPage::OnStop() {
    if (m_btnStop != nullptr && m_btnStop->isVisible())
        m_session.Stop();
}

void CSessionPage::OnAutoRestart() {
    if (m_chkAutoRestart != nullptr)
        m_session.SetAutoRestart(m_chkAutoRestart->checkState() == Qt::Checked);
}
