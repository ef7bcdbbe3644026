#include "session/Supervisor.h"

#include "session/Session.h"
#include "session/SessionSettings.h"

#include <algorithm>
#include <limits>

void Supervisor::Tick(Session* pShown) {
    // Only the session on view is brought up to date; a hidden one catches up when a restart needs it.
    if (m_bStopped)
        return;
    if (pShown != nullptr)
        pShown->Refresh();
    for (Session* session : {&m_session1, &m_session2}) {
        if (!m_bStopped)
            session->RestartIfEnded();
    }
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
