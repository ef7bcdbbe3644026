#pragma once

#include <QObject>

class QSocketNotifier;

// Reports SIGINT, SIGTERM and SIGHUP in the event loop, where it is safe to close the program, and the end of a
// child process (a server) as it happens.
class CTerminationWatcher final : public QObject {
    Q_OBJECT

public:
    explicit CTerminationWatcher(QObject* parent = nullptr);
    ~CTerminationWatcher() override;

signals:
    void terminationRequested();
    void childEnded();

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
    int m_fd = -1;
};
