#pragma once

// The real program, run as a host runs it: in a directory of its own, without a display, as a separate process
// that the test signals and waits for. Servers it starts inherit the environment given here.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class TarnwickProcess final {
public:
    using Env = std::vector<std::pair<QString, QString>>;

    // Starts `program` (the window by default) in `dir`; check Started() before relying on it.
    explicit TarnwickProcess(const std::filesystem::path& dir, const Env& env = {},
                             const QString& program = QStringLiteral(TARNWICK_BINARY)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [name, value] : env)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(QString::fromStdString(dir.string()));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {});
        m_bStarted = m_process.waitForStarted(20000);
    }
    // A test that failed half-way leaves nothing running: asked to quit, the program ends its servers too; only
    // one that does not answer is killed.
    ~TarnwickProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000)) {
                m_process.kill();
                m_process.waitForFinished(20000);
            }
        }
    }
    TarnwickProcess(const TarnwickProcess&) = delete;
    TarnwickProcess& operator=(const TarnwickProcess&) = delete;

    bool Started() const { return m_bStarted; }
    long Pid() const { return static_cast<long>(m_process.processId()); }
    bool Signal(int signal) const { return Pid() > 0 && ::kill(static_cast<pid_t>(Pid()), signal) == 0; }

    // True once the program has ended by itself within the deadline.
    bool WaitForExit(int ms = 20000) { return m_process.waitForFinished(ms); }
    bool EndedCleanly() const { return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }
    // The exit code once it has ended by itself; -1 after a crash or a kill.
    int ExitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // What the program wrote to its standard output and error so far (waiting a moment for more while it runs).
    std::string Output() {
        if (m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(10);
        m_output += m_process.readAll().toStdString();
        return m_output;
    }

private:
    QProcess m_process;
    bool m_bStarted = false;
    std::string m_output;
};
