#pragma once

#include "session/Rotation.h"
#include "session/ServerStatus.h"
#include "session/SessionView.h"

#include <chrono>
#include <functional>
#include <optional>

class CSessionSettings;
class MapCatalog;

// One session as a front end drives it: its record, the rotation being edited, the Start sequence, Stop, the
// automatic restart and the running state it shows. It decides every rule and tells its view what to show;
// the view moves values between its controls and the session.
//
// Without a record (before Bind) every call does nothing. A view is optional: without one nothing is shown.
class Session final {
public:
    // The catalogues are read, never changed, and must outlive the session.
    Session(const MapCatalog& era1, const MapCatalog& era2);

    // Binds the record and loads it from the INI file.
    void Bind(CSessionSettings* pRecord);
    CSessionSettings* GetRecord() const { return m_pRecord; }
    void SetView(SessionView* pView) { m_pView = pView; }

    Rotation& GetRotation() { return m_rotation; }
    const Rotation& GetRotation() const { return m_rotation; }
    // Reads the record's stored rotation into the one being edited. Until then the record keeps its stored
    // MAPS text at Start: a front end calls this once it shows the rotation (the page, when its controls
    // are made; a supervisor without a window, right after Bind).
    void LoadRotation();
    bool IsRotationLoaded() const { return m_bRotationLoaded; }
    // Rebuilds the record's MAPS text and map arguments from the rotation being edited, once it is loaded.
    void RebuildMapStrings();

    // From the name clean-up to the launch. Each outcome also reaches the view (see ShowStartResult); a failure
    // is also noted in the record's status. `automatic`: run by the supervision tick; a Start by the operator
    // starts at once and forgets the quick ends counted so far.
    StartResult Start(bool automatic = false);
    // Turns automatic restart off (in the record and, at once, in the INI file), so that a stopped server stays
    // stopped, and asks the server to end: the session shows as stopping until it is gone, then as stopped (as
    // running when it could not be ended). Never waits.
    void Stop();
    // Asks the server to end as the program ends, leaving automatic restart as it is.
    void BeginQuit();
    // Carries a stop on; a front end calls it often while the session is stopping.
    void ContinueStop();
    // Takes effect at the next tick; only the next Start writes it to the INI file. Off, it drops a pending
    // delayed restart.
    void SetAutoRestart(bool bOn);

    // Counts quick ends from nothing, as a Start by the operator does: for a supervisor without a window, whose
    // operator acts by changing the settings.
    void ForgetQuickEnds() { SetRestartWait({}); }
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Where the session reads the time for its run lengths and restart delays; the steady clock unless given.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // When a delayed automatic restart is due, while one is pending and automatic restart is on.
    std::optional<std::chrono::steady_clock::time_point> GetRestartDue() const;
    // The same moment on the wall clock, rounded up to the second, for those who read it elsewhere.
    std::optional<std::chrono::system_clock::time_point> GetRestartDueAt() const;

    SessionState GetState() const { return m_state; }
    // Shows a state the operator's own action set (for instance a front end restoring its buttons).
    void SetState(SessionState state);
    // A failure the operator has been told of another way (a box at start-up): a tick does not show it again.
    void NoteFailureShown(const StartResult& failure) { m_shownFailure = failure; }
    // True while a Start error waits for the operator. Ticks go on starting the session meanwhile, but show
    // none of their own errors for it.
    bool IsErrorWaiting() const { return m_bErrorWaiting; }

    // At start-up, with the directory's lock held: a server an earlier supervisor left running is taken over and
    // the session shows as running, so no restart starts a second copy. True when one was.
    bool AdoptRecordedServer();

    // The tick's look at a session: reaps a server that has ended and shows whether it still runs.
    void Refresh();
    // The tick's restart: a server that ended (or never ran) is started as Start starts it, when automatic
    // restart is on; after three quick ends in a row, only once their delay is over.
    void RestartIfEnded();

    // The session name as Start keeps it: at most as many bytes as the INI file keeps, no blanks.
    static std::string CleanSessionName(const std::string& typed);

private:
    void Report(const StartResult& result);
    // CheckApp, counting a server's end on its own as a quick end or not before the view hears of it.
    int CheckServer();
    void NoteRunEnded();
    void SetRestartWait(const RestartWait& wait);
    // A Start that failed before the launch: noted in the record's status, shown, and reported.
    StartResult Refuse(StartResult result, const std::string& why);

    const MapCatalog& m_era1;
    const MapCatalog& m_era2;
    CSessionSettings* m_pRecord = nullptr;
    SessionView* m_pView = nullptr;
    Rotation m_rotation;
    bool m_bRotationLoaded = false;
    SessionState m_state = SessionState::Stopped;
    bool m_bErrorWaiting = false;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> m_runStart; // of the run under way, on m_clock
    RestartWait m_wait;
    // The failure the operator was last shown; a tick shows the same one again only after a change of cause.
    std::optional<StartResult> m_shownFailure;
};
