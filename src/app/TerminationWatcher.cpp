#include "app/TerminationWatcher.h"

#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

CTerminationWatcher::CTerminationWatcher(QObject* parent) : QObject(parent) {
    m_fd = platform::InstallTerminationSignalPipe();
    if (m_fd < 0)
        return;
    // A server's end is noted when it happens, so its run time is measured to the end, not to the next tick.
    platform::WatchChildEnds();
    m_pNotifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationWatcher::OnReadable);
}

CTerminationWatcher::~CTerminationWatcher() = default;

void CTerminationWatcher::OnReadable() {
    const platform::SignalsReceived received = platform::WaitForSignals(m_fd, 0);
    if (received.childEnded)
        emit childEnded();
    if (received.terminate || received.reload)
        emit terminationRequested();
}
