#include "session/Supervisor.h"

#include "session/Session.h"
#include "session/SessionSettings.h"

#include "platform/ProcessTree.h"

#include <algorithm>
#include <limits>
#include <vector>

void Supervisor::Tick(Session* pShown) {
    // Only the session on view is brought up to date; a hidden one catches up when a restart needs it.
    if (m_bStopped)
        return;
    if (pShown != nullptr)
        pShown->Refresh();
    ReapStrays();
    for (Session* session : {&m_session1, &m_session2}) {
        if (!m_bStopped)
            session->RestartIfEnded();
    }
}

void Supervisor::ReapStrays() {
    std::vector<long> servers;
    for (Session* session : {&m_session1, &m_session2}) {
        if (session->GetRecord() != nullptr && session->GetRecord()->HasProcess())
            servers.push_back(session->GetRecord()->GetProcess().pid);
    }
    platform::ReapEndedChildren(servers);
}

void Supervisor::BeginShutdown() {
    Stop();
    for (Session* session : {&m_session1, &m_session2})
        session->BeginQuit();
}

bool Supervisor::IsStopping() const {
    return m_session1.GetState() == SessionState::Stopping || m_session2.GetState() == SessionState::Stopping;
}

void Supervisor::ContinueStops() {
    for (Session* session : {&m_session1, &m_session2}) {
        if (session->GetState() == SessionState::Stopping)
            session->ContinueStop();
    }
    ReapStrays();
}

int Supervisor::GetPeriodMs() const {
    const CSessionSettings* record = m_session1.GetRecord();
    return PeriodMs(record != nullptr ? record->m_nAppCheckTime : 0);
}

int Supervisor::PeriodMs(int nAppCheckTime) {
    // A period of 0 would spin the processor; the window system's own timers stop at 10 ms as well.
    constexpr long long kMinimum = 10;
    constexpr long long kMaximum = std::numeric_limits<int>::max();
    const long long ms = static_cast<long long>(nAppCheckTime) * 1000;
    if (ms < 0 || ms > kMaximum)
        return static_cast<int>(kMaximum);
    return static_cast<int>(std::max(ms, kMinimum));
}
