#pragma once

#include <chrono>
#include <optional>

class Session;

// The supervision of both sessions: a front end calls Tick every period, on the thread that drives them.
class Supervisor final {
public:
    Supervisor(Session& session1, Session& session2) : m_session1(session1), m_session2(session2) {}

    // Before the first tick, with the directory's lock held: each session takes over the server that an earlier
    // supervisor of this directory left running (killed, or upgraded), rather than starting a second one.
    void AdoptRecordedServers();

    // Checks both sessions, on view or not, so that a server that ended is reaped and shown as stopped at once;
    // then restarts each ended server whose automatic restart is on, session 1 first.
    void Tick();
    // The earliest delayed restart pending in either session: a front end that sleeps between ticks wakes for
    // it and calls StartDue, rather than leaving it to the first tick after it.
    std::optional<std::chrono::steady_clock::time_point> NextRestartDue() const;
    // Restarts each session whose delayed restart is due; the others wait for the tick.
    void StartDue();
    // Between ticks, when a child process has ended: notes a server's end at once, restarting nothing.
    void NoteEnds();
    // Ends the supervision for good, also in the middle of a tick (an error shown by session 1's restart may
    // be where the program is told to end): no later step of any tick starts a server.
    void Stop() { m_bStopped = true; }
    bool IsStopped() const { return m_bStopped; }

    // The end of the program: no more starts, and every server asked to end at once, so that quitting waits
    // no longer than the longest APP_STOP_TIME. The front end calls ContinueStops until IsStopping is false.
    void BeginShutdown();
    // True while a server of either session is being stopped.
    bool IsStopping() const;
    // Carries every stop on, and reaps what the servers left to us; never waits.
    void ContinueStops();

    // The tick period: session 1's check time in milliseconds, one second at least, 2^31-1 ms at most. The
    // window takes it once, when the supervision starts; tarnwickd again after each reload.
    int GetPeriodMs() const;
    static int PeriodMs(int nAppCheckTime);

private:
    void ReapStrays();

    Session& m_session1;
    Session& m_session2;
    bool m_bStopped = false;
};
