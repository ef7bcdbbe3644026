#pragma once

#include <string>

class CSessionSettings;

// What a session shows a front end: its running state. A front end shows Start for a stopped session and
// Stop for a running one.
// Stopping: asked to end and given time to; neither Start nor Stop is offered until it is gone.
enum class SessionState { Stopped, Running, Stopping };

// How a Start ended. Every Start that gets past the name saves the settings and shows the command line first.
enum class StartOutcome {
    Started,        // launched, or a server of this session was already recorded
    AlreadyRunning, // saved and shown, but the session shows as running: nothing launched
    NameEmpty,      // the name is empty once its blanks are gone: nothing saved, nothing copied
    PasswordBlank,  // the password holds a blank, at which the server would split it: nothing saved or launched
    FileMissing,    // the program file cannot be opened
    CannotStart,    // the file is there but the system would not run it; `reason` says why
    // The password file could not be read (others may read it, or it is unreadable), so the session's
    // password is not known: it is not started without one. `reason` says why.
    PasswordUnknown,
    Busy, // no record bound: nothing done
};

struct StartResult {
    StartOutcome outcome = StartOutcome::Started;
    std::string fileName;   // the program Start tried, as a full path, for the error texts
    std::string reason;     // the system's own words for CannotStart, why for PasswordUnknown; may be empty
    bool automatic = false; // started by the supervision tick, not by the operator

    bool IsError() const {
        return outcome != StartOutcome::Started && outcome != StartOutcome::AlreadyRunning &&
               outcome != StartOutcome::Busy;
    }
    // The same failure a second time: same outcome and reason, and for the program's errors the same file.
    bool SameFailure(const StartResult& other) const {
        const bool fileMatters = outcome == StartOutcome::FileMissing || outcome == StartOutcome::CannotStart;
        return outcome == other.outcome && reason == other.reason && (!fileMatters || fileName == other.fileName);
    }
};

// The few calls through which a session core speaks to its front end: the Qt window's session page, a
// supervisor without a window, a test. Each call happens on the thread that drives the core.
class SessionView {
public:
    virtual ~SessionView() = default;

    // A Start first asks for the session name as the operator typed it; a view without controls keeps the
    // stored name. The page also creates its controls here, so a tick can start a session never shown.
    virtual std::string ReadSessionName(const std::string& stored) { return stored; }
    // Once the name is accepted, the options (password through bandwidth) are copied into the record.
    virtual void ReadOptions(CSessionSettings& /*record*/) {}

    virtual void ShowSessionName(const std::string& name) = 0;
    virtual void ShowCommandLine(const std::string& line) = 0;
    virtual void ShowState(SessionState state) = 0;
    // Stop turns automatic restart off; a view with a check box clears it.
    virtual void ShowAutoRestart(bool /*bOn*/) {}
    // A Start that found the password file mended shows the password read from it.
    virtual void ShowPassword(const std::string& /*password*/) {}
    // Called for every Start that did something, but for a failure of a tick's Start only when it is news: not
    // while an earlier one of this session still waits for the operator, and not again once the operator has
    // seen it, until the cause changes or the operator presses Start. The status line carries it meanwhile.
    // A window shows errors in a modal box and may block; ticks go on meanwhile, and may start this session.
    virtual void ShowStartResult(const StartResult& result) = 0;
};
