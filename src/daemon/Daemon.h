#pragma once

#include "daemon/HeadlessView.h"
#include "maps/MapCatalog.h"
#include "session/ControlCommands.h"
#include "session/Session.h"
#include "session/SessionSettings.h"
#include "session/Supervisor.h"

#include <array>
#include <memory>

class EventLog;
namespace platform {
class ControlListener;
}

// The supervisor without a display: both sessions of tarnwick.ini in the current directory, run by the same
// session core, Start sequence and tick as the window, except that it never writes a setting.
class Daemon final : private ControlTarget {
public:
    // Loads both sessions; the caller has made the directory current and holds its lock.
    explicit Daemon(EventLog& log);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Supervises until SIGTERM or SIGINT arrives on `signalFd` (the termination signal pipe), or `quit` on the
    // control channel, then ends both servers. SIGHUP re-reads the settings. Returns the exit code.
    int Run(int signalFd, platform::ControlListener* control = nullptr);

    // One supervision tick: notes ended servers, then restarts those whose automatic restart is on.
    void Tick();
    // Reaps and logs the servers that have ended, without restarting them.
    void NoteEnds();
    // Re-reads tarnwick.ini: running servers keep running, the next start uses the new settings, and the next
    // tick comes after the new check time. A file that cannot be read leaves the settings as they are.
    void Reload() override;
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
    // What a control request does here: the session core's own calls, as the window's buttons make them.
    Session& GetSession(int index) override { return m_slots[index - 1]->session; }
    StartResult Start(int index) override { return m_slots[index - 1]->session.Start(); }
    void Stop(int index) override { m_slots[index - 1]->session.Stop(); }
    void Quit() override { m_bQuitRequested = true; }
    void ServeControl(platform::ControlListener& control);

    void LogAutoRestartChanges();
    void LogIniFile();
    void LogSecretError();

    EventLog& m_log;
    MapCatalog m_era1{MapEra::Era1};
    MapCatalog m_era2{MapEra::Era2};
    std::array<std::unique_ptr<Slot>, 2> m_slots;
    std::unique_ptr<Supervisor> m_supervisor;
    ControlCommands m_commands{*this};
    bool m_bQuitRequested = false;
};
