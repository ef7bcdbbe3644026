#include "app/TerminationWatcher.h"

#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

CTerminationWatcher::CTerminationWatcher(QObject* parent) : QObject(parent) {
    m_fd = platform::InstallTerminationSignalPipe();
    if (m_fd < 0)
        return;
    m_pNotifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationWatcher::OnReadable);
}

CTerminationWatcher::~CTerminationWatcher() = default;

void CTerminationWatcher::OnReadable() {
    if (const int signal = platform::ReadTerminationSignals(m_fd); signal != 0)
        emit terminationRequested(signal);
}
