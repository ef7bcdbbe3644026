#include "session/Supervisor.h"

#include "session/Session.h"
#include "session/SessionSettings.h"

#include "platform/ProcessTree.h"

#include <algorithm>
#include <limits>
#include <vector>

void Supervisor::AdoptRecordedServers() {
    for (Session* session : {&m_session1, &m_session2})
        session->AdoptRecordedServer();
}

void Supervisor::Tick() {
    if (m_bStopped)
        return;
    // A hidden session is checked too: without automatic restart nothing else would reap its ended server.
    NoteEnds();
    for (Session* session : {&m_session1, &m_session2}) {
        if (!m_bStopped)
            session->RestartIfEnded();
    }
}

std::optional<std::chrono::steady_clock::time_point> Supervisor::NextRestartDue() const {
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const Session* session : {&m_session1, &m_session2}) {
        if (const auto due = session->GetRestartDue(); due && (!next || *due < *next))
            next = due;
    }
    return next;
}

void Supervisor::StartDue() {
    for (Session* session : {&m_session1, &m_session2}) {
        if (!m_bStopped && session->GetRestartDue())
            session->RestartIfEnded();
    }
}

void Supervisor::NoteEnds() {
    if (m_bStopped)
        return;
    m_session1.Refresh();
    m_session2.Refresh();
    ReapStrays();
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
    // The check time counts seconds. Less than one (0, a negative number, or text, which reads as 0) would
    // start a server that exits at once as fast as the timer can fire, so it counts as one.
    constexpr long long kMaximum = std::numeric_limits<int>::max();
    const long long ms = std::max(static_cast<long long>(nAppCheckTime), 1LL) * 1000;
    return static_cast<int>(std::min(ms, kMaximum));
}
