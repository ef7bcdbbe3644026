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
    Busy,           // an earlier Start's error is still waiting for the operator: nothing done
};

struct StartResult {
    StartOutcome outcome = StartOutcome::Started;
    std::string fileName; // the program Start tried, for the error texts
    std::string reason;   // the system's own words for CannotStart; may be empty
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
    // Called for every Start that did something. A window shows its errors in a modal box and may block
    // until the operator closes it; meanwhile the supervision tick leaves this session alone.
    virtual void ShowStartResult(const StartResult& result) = 0;
};
