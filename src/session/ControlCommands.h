#pragma once

#include "session/SessionView.h"

#include <array>
#include <string>

class Session;

// What a supervisor lets a control request do, the way its own controls would: the window presses its page's
// button, so the result shows as if the operator had; tarnwickd runs the session core directly.
class ControlTarget {
public:
    virtual ~ControlTarget() = default;
    // Session 1 or 2.
    virtual Session& GetSession(int index) = 0;
    virtual StartResult Start(int index) = 0;
    // Stop's whole behaviour: automatic restart off (also in tarnwick.ini), and the server asked to end.
    virtual void Stop(int index) = 0;
    // Re-reads tarnwick.ini and tarnwick.secret; a running server keeps its settings until its next start.
    virtual void Reload() = 0;
    // Ends both servers and the supervisor, once the answer has gone out.
    virtual void Quit() = 0;
};

// The one place where a request of the control channel becomes a call on the sessions. A request is one line
// of words ("status", "status --json", "start 1", "stop 2", "restart 1", "reload", "quit"); the answer's first
// line is "ok" or "error", and the lines after it are for the person or script that asked.
//
// Status gives one line per session, its fields in this order, "-" where there is none:
//   session=1 state=running pid=4312 since=2026-12-13T10:02:03Z restarts=3 auto_restart=1 last_end=exit:2
//   last_end_at=2026-12-13T10:01:58Z quick_ends=0 next_start=- name=Friday night
// (one line; state is stopped, running, stopping or failed; last_end is exit:CODE, signal:NUMBER, unknown, or
// stopped when we ended it; quick_ends counts the runs in a row that ended within a minute of their start;
// next_start is when a delayed automatic restart is due; times are UTC; the name, which may hold blanks, comes
// last, so fields added later go before it). "status --json" gives
// {"sessions":[{...},{...}]} with the same fields, null where there is none.
class ControlCommands final {
public:
    explicit ControlCommands(ControlTarget& target) : m_target(target) {}

    std::string Answer(const std::string& request);
    // Starts a restarted session once its server has gone; the front end calls it after carrying stops on.
    void ContinueRestarts();
    bool IsRestartPending() const { return m_restartPending[0] || m_restartPending[1]; }

    static std::string StatusLines(ControlTarget& target);
    static std::string StatusJson(ControlTarget& target);

private:
    std::string StartAnswer(int index);
    std::string StopAnswer(int index);
    std::string RestartAnswer(int index);

    ControlTarget& m_target;
    std::array<bool, 2> m_restartPending{};
};
