#pragma once

#include "daemon/HeadlessView.h"
#include "maps/MapCatalog.h"
#include "session/Session.h"
#include "session/SessionSettings.h"
#include "session/Supervisor.h"

#include <array>
#include <memory>

class EventLog;

// The supervisor without a display: both sessions of tarnwick.ini in the current directory, run by the same
// session core, Start sequence and tick as the window, except that it never writes a setting.
class Daemon final {
public:
    // Loads both sessions; the caller has made the directory current and holds its lock.
    explicit Daemon(EventLog& log);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Supervises until SIGTERM or SIGINT arrives on `signalFd` (the termination signal pipe), then ends both
    // servers. SIGHUP re-reads the settings. Returns the exit code.
    int Run(int signalFd);

    // One supervision tick: notes ended servers, then restarts those whose automatic restart is on.
    void Tick();
    // Reaps and logs the servers that have ended, without restarting them.
    void NoteEnds();
    // Re-reads tarnwick.ini: running servers keep running, the next start uses the new settings.
    void Reload();
    // Ends both servers the way quitting the window does.
    void Shutdown();

private:
    struct Slot {
        Slot(int index, MapCatalog& era1, MapCatalog& era2, EventLog& log)
            : record(index, era1, era2), session(era1, era2), view(log, index, record) {}
        CSessionSettings record;
        Session session;
        HeadlessView view;
        int loggedAutoRestart = -1;
    };
    void LogAutoRestartChanges();
    void LogSecretError();

    EventLog& m_log;
    MapCatalog m_era1{MapEra::Era1};
    MapCatalog m_era2{MapEra::Era2};
    std::array<std::unique_ptr<Slot>, 2> m_slots;
    std::unique_ptr<Supervisor> m_supervisor;
};
