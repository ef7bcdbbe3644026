#include "session/Session.h"

#include "platform/CurrentDirectory.h"
#include "platform/Process.h"
#include "session/RestartDelay.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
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

// A window's error box may block, and ticks run meanwhile: they start the session as usual, but their own
// failures wait in the status line until the operator has closed the box and the cause has changed.
void Session::Report(const StartResult& result) {
    if (m_pView == nullptr)
        return;
    if (!result.IsError()) {
        if (result.outcome == StartOutcome::Started)
            m_shownFailure.reset();
        m_pView->ShowStartResult(result);
        return;
    }
    if (result.automatic && (m_bErrorWaiting || (m_shownFailure && m_shownFailure->SameFailure(result))))
        return;
    m_shownFailure = result;
    const bool bWasWaiting = m_bErrorWaiting;
    m_bErrorWaiting = true;
    m_pView->ShowStartResult(result);
    m_bErrorWaiting = bWasWaiting;
}

StartResult Session::Refuse(StartResult result, const std::string& why) {
    // A running server's status stays what it is; the state is shown again so the status line follows.
    if (!m_pRecord->HasProcess())
        m_pRecord->NoteStartRefused(why);
    SetState(m_state);
    Report(result);
    return result;
}

StartResult Session::Start(bool automatic) {
    StartResult result;
    result.automatic = automatic;
    if (m_pRecord == nullptr) {
        result.outcome = StartOutcome::Busy;
        return result;
    }
    if (!automatic)
        SetRestartWait({});
    CSessionSettings& s = *m_pRecord;
    // A password file mended since it was refused is read again, and its password shown, before the page's
    // boxes are copied into the record.
    if (!s.IsPasswordKnown() && s.RereadPassword() && m_pView != nullptr)
        m_pView->ShowPassword(s.m_strPassword);

    const std::string name =
        CleanSessionName(m_pView != nullptr ? m_pView->ReadSessionName(s.m_strSessionName) : s.m_strSessionName);
    if (name.empty()) {
        result.outcome = StartOutcome::NameEmpty;
        return Refuse(result, "the session name is empty");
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
        return Refuse(result, "the password holds a blank, which would split it on the server's command line");
    }
    RebuildMapStrings();
    s.SaveSettings();
    if (m_pView != nullptr)
        m_pView->ShowCommandLine(s.BuildCommandLine(true));

    // The errors say where the file was looked for: a relative name hangs on the directory Tarnwick works in.
    result.fileName = platform::AbsolutePath(s.m_strAppFileName);
    // Start is offered only for a stopped session; a running one keeps its server.
    if (m_state != SessionState::Stopped) {
        result.outcome = StartOutcome::AlreadyRunning;
        Report(result);
        return result;
    }
    // A private server must not come back public: without its password it is not started at all.
    if (!s.IsPasswordKnown()) {
        result.outcome = StartOutcome::PasswordUnknown;
        result.reason = s.GetSecretError();
        return Refuse(result, PasswordUnknownText(result.reason));
    }
    switch (s.StartApp()) {
    case CSessionSettings::kStartLaunched:
        m_runStart = m_clock();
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
    SetRestartWait({});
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
    if (m_pRecord == nullptr)
        return;
    m_pRecord->m_nAutoRestart = bOn ? 1 : 0;
    if (!bOn && m_wait.due) {
        RestartWait wait = m_wait;
        wait.due.reset();
        SetRestartWait(wait);
    }
}

std::optional<std::chrono::steady_clock::time_point> Session::GetRestartDue() const {
    if (m_pRecord == nullptr || m_pRecord->m_nAutoRestart == 0)
        return std::nullopt;
    return m_wait.due;
}

std::optional<std::chrono::system_clock::time_point> Session::GetRestartDueAt() const {
    const auto due = GetRestartDue();
    if (!due)
        return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::seconds>(*due - m_clock());
    return std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now() + left);
}

void Session::SetRestartWait(const RestartWait& wait) {
    m_wait = wait;
    if (m_pRecord != nullptr)
        m_pRecord->NoteRestartWait(wait);
}

int Session::CheckServer() {
    const int check = m_pRecord->CheckApp();
    if (check == CSessionSettings::kCheckEnded)
        NoteRunEnded();
    return check;
}

// A server that keeps failing soon after its start (a port still held, a full disk) is restarted less and less
// often, so it neither spins nor floods the logs; it is never given up on.
void Session::NoteRunEnded() {
    const std::optional<std::chrono::steady_clock::time_point> start = m_runStart;
    m_runStart.reset();
    const std::optional<ServerEnd>& end = m_pRecord->GetStatus().lastEnd;
    if (!start || !end || end->byStop)
        return;
    const auto now = m_clock();
    RestartWait wait;
    if (now - *start < restart_delay::kQuickRun) {
        wait.quickEnds = m_wait.quickEnds + 1;
        wait.delay = restart_delay::After(wait.quickEnds);
        if (wait.delay.count() > 0)
            wait.due = now + wait.delay;
    }
    SetRestartWait(wait);
}

bool Session::AdoptRecordedServer() {
    if (m_pRecord == nullptr || m_state != SessionState::Stopped || !m_pRecord->AdoptRecordedServer())
        return false;
    // Its run began under the earlier supervisor.
    m_runStart = m_clock() - (std::chrono::steady_clock::now() - m_pRecord->GetStatus().startedMono);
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
    switch (CheckServer()) {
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
    if (m_pRecord == nullptr)
        return;
    // Automatic restart turned off another way (a reload) leaves no start announced.
    if (m_pRecord->m_nAutoRestart == 0 && m_wait.due)
        SetAutoRestart(false);
    if (m_pRecord->m_nAutoRestart == 0 || m_state == SessionState::Stopping)
        return;
    if (CheckServer() == CSessionSettings::kCheckRunning)
        return;
    if (m_wait.due && m_clock() < *m_wait.due)
        return;
    // A server that ran before and is started again counts as a restart; a first start does not.
    const bool bRanBefore = m_pRecord->GetStatus().lastEnd.has_value();
    SetState(SessionState::Stopped);
    // The count stays until a run lasts, or the operator starts or stops; only this wait is over.
    RestartWait wait = m_wait;
    wait.due.reset();
    SetRestartWait(wait);
    if (Start(true).outcome == StartOutcome::Started && bRanBefore)
        m_pRecord->NoteRestart();
}
