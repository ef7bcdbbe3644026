#include "session/Session.h"

#include "platform/Process.h"
#include "session/SessionSettings.h"
#include "text/Utf8.h"

#include <algorithm>

Session::Session(const MapCatalog& era1, const MapCatalog& era2) : m_era1(era1), m_era2(era2), m_rotation(era1, era2) {}

void Session::Bind(CSessionSettings* pRecord) {
    if (pRecord == nullptr)
        return;
    m_pRecord = pRecord;
    m_pRecord->LoadSettings();
}

void Session::LoadRotation() {
    if (m_pRecord == nullptr)
        return;
    m_rotation.LoadStored(m_pRecord->m_strMaps);
    m_bRotationLoaded = true;
}

void Session::RebuildMapStrings() {
    if (m_pRecord == nullptr || !m_bRotationLoaded)
        return;
    m_rotation.BuildMapStrings(m_pRecord->m_strMaps, m_pRecord->m_strMapArgs);
}

std::string Session::CleanSessionName(const std::string& typed) {
    std::string name(utf8::Cut(typed, CSessionSettings::kNameTextLimit));
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

void Session::SetState(SessionState state) {
    m_state = state;
    if (m_pView != nullptr)
        m_pView->ShowState(state);
}

// A window's error box may block; the flag keeps the ticks that come meanwhile from starting again.
void Session::Report(const StartResult& result) {
    if (m_pView == nullptr)
        return;
    const bool bError = result.outcome == StartOutcome::NameEmpty || result.outcome == StartOutcome::PasswordBlank ||
                        result.outcome == StartOutcome::FileMissing || result.outcome == StartOutcome::CannotStart;
    const bool bWasWaiting = m_bErrorWaiting;
    m_bErrorWaiting = m_bErrorWaiting || bError;
    m_pView->ShowStartResult(result);
    m_bErrorWaiting = bWasWaiting;
}

StartResult Session::Start() {
    StartResult result;
    if (m_pRecord == nullptr || m_bErrorWaiting) {
        result.outcome = StartOutcome::Busy;
        return result;
    }
    CSessionSettings& s = *m_pRecord;

    const std::string name =
        CleanSessionName(m_pView != nullptr ? m_pView->ReadSessionName(s.m_strSessionName) : s.m_strSessionName);
    if (name.empty()) {
        result.outcome = StartOutcome::NameEmpty;
        Report(result);
        return result;
    }
    s.m_strSessionName = name;
    if (m_pView != nullptr) {
        m_pView->ShowSessionName(name);
        m_pView->ReadOptions(s);
    }
    // The server takes its words at blanks: a password holding one would put further words, even switches,
    // on its command line (and the masked display would hide them).
    if (platform::HoldsBlank(s.m_strPassword)) {
        result.outcome = StartOutcome::PasswordBlank;
        Report(result);
        return result;
    }
    RebuildMapStrings();
    s.SaveSettings();
    if (m_pView != nullptr)
        m_pView->ShowCommandLine(s.BuildCommandLine(true));

    result.fileName = s.m_strAppFileName;
    // Start is offered only for a stopped session; a running one keeps its server.
    if (m_state != SessionState::Stopped) {
        result.outcome = StartOutcome::AlreadyRunning;
        Report(result);
        return result;
    }
    switch (s.StartApp()) {
    case CSessionSettings::kStartLaunched:
        SetState(SessionState::Running);
        result.outcome = StartOutcome::Started;
        break;
    case CSessionSettings::kStartCannotOpen:
        SetState(SessionState::Stopped);
        result.outcome = StartOutcome::FileMissing;
        break;
    default:
        SetState(SessionState::Stopped);
        result.outcome = StartOutcome::CannotStart;
        result.reason = s.GetLastStartError();
        break;
    }
    Report(result);
    return result;
}

void Session::Stop() {
    if (m_pRecord == nullptr)
        return;
    // With automatic restart on, the next tick would bring the server straight back, and so would a relaunch.
    m_pRecord->m_nAutoRestart = 0;
    m_pRecord->SaveAutoRestart();
    if (m_pView != nullptr)
        m_pView->ShowAutoRestart(false);
    BeginQuit();
}

void Session::BeginQuit() {
    if (m_pRecord == nullptr)
        return;
    if (m_pRecord->BeginStopApp() == CSessionSettings::kStopPending)
        SetState(SessionState::Stopping);
    else
        ContinueStop();
    if (m_state == SessionState::Running && !m_pRecord->HasProcess())
        SetState(SessionState::Stopped);
}

void Session::ContinueStop() {
    if (m_pRecord == nullptr)
        return;
    switch (m_pRecord->ContinueStopApp()) {
    case CSessionSettings::kStopDone:
        SetState(SessionState::Stopped);
        break;
    case CSessionSettings::kStopRefused:
        SetState(SessionState::Running);
        break;
    default:
        break;
    }
}

void Session::SetAutoRestart(bool bOn) {
    if (m_pRecord != nullptr)
        m_pRecord->m_nAutoRestart = bOn ? 1 : 0;
}

bool Session::AdoptRecordedServer() {
    if (m_pRecord == nullptr || m_state != SessionState::Stopped || !m_pRecord->AdoptRecordedServer())
        return false;
    SetState(SessionState::Running);
    return true;
}

// A check that finds nothing recorded leaves the state shown as it is.
void Session::Refresh() {
    if (m_pRecord == nullptr)
        return;
    if (m_state == SessionState::Stopping) {
        ContinueStop();
        return;
    }
    switch (m_pRecord->CheckApp()) {
    case CSessionSettings::kCheckEnded:
        SetState(SessionState::Stopped);
        break;
    case CSessionSettings::kCheckRunning:
        SetState(SessionState::Running);
        break;
    default:
        break;
    }
}

void Session::RestartIfEnded() {
    if (m_pRecord == nullptr || m_pRecord->m_nAutoRestart == 0 || m_bErrorWaiting || m_state == SessionState::Stopping)
        return;
    if (m_pRecord->CheckApp() == CSessionSettings::kCheckRunning)
        return;
    // A server that ran before and is started again counts as a restart; a first start does not.
    const bool bRanBefore = m_pRecord->GetStatus().lastEnd.has_value();
    SetState(SessionState::Stopped);
    if (Start().outcome == StartOutcome::Started && bRanBefore)
        m_pRecord->NoteRestart();
}
