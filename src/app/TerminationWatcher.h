#pragma once

#include <QObject>

class QSocketNotifier;

// Reports SIGINT, SIGTERM and SIGHUP in the event loop, where it is safe to close the program.
class CTerminationWatcher final : public QObject {
    Q_OBJECT

public:
    explicit CTerminationWatcher(QObject* parent = nullptr);
    ~CTerminationWatcher() override;

signals:
    void terminationRequested(int signal);

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
    int m_fd = -1;
};
