/*
 * Turns one session's events into EventLog lines that begin "session N (name):". Start results are
 * logged on success, and a failure is logged only when it differs from the last one. Each server
 * end is logged once, keyed by its time, and followed by the restart delay when one applies. The
 * name a server was started under is kept from NoteRunning until LogEnd clears it.
 */
#include "daemon/HeadlessView.h"

#include "daemon/EventLog.h"
#include "session/Session.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "session/TimeText.h"

namespace {

// Returns empty text for outcomes that are not failures, which makes ShowStartResult log nothing
// for them.
std::string FailureText(const StartResult& result) {
    switch (result.outcome) {
    case StartOutcome::NameEmpty:
        return "the session name is empty (SESSION_NAME)";
    case StartOutcome::PasswordBlank:
        return "the password holds a blank, which would split it on the server's command line";
    case StartOutcome::FileMissing:
        return "Can not open file: " + result.fileName + ".";
    case StartOutcome::CannotStart:
        // The reason is appended only when there is one: a file "srv" with no reason gives "Can
        // not start file: srv.".
        return "Can not start file: " + result.fileName + "." + (result.reason.empty() ? "" : " " + result.reason);
    case StartOutcome::PasswordUnknown:
        return PasswordUnknownText(result.reason);
    case StartOutcome::Started:
    case StartOutcome::AlreadyRunning:
    case StartOutcome::Busy:
        break;
    }
    return {};
}

} // namespace

void HeadlessView::Log(const std::string& text) {
    // Named as Start names the server, blanks removed, also before any start.
    const std::string name = m_strRunName.empty() ? Session::CleanSessionName(m_record.m_strSessionName) : m_strRunName;
    std::string line = "session " + std::to_string(m_nSessionIndex);
    if (!name.empty())
        line += " (" + name + ")";
    m_log.Write(line + ": " + text);
}

void HeadlessView::NoteRunning() {
    m_strRunName = Session::CleanSessionName(m_record.m_strSessionName);
}

void HeadlessView::ShowStartResult(const StartResult& result) {
    if (result.outcome == StartOutcome::Started) {
        // Clearing the last failure lets the same failure be logged again after a successful
        // start.
        m_strLastFailure.clear();
        NoteRunning();
        const ServerStatus& status = m_record.GetStatus();
        Log("started, process " + std::to_string(status.pid) + ": " + m_strCommandLine);
        if (!status.recordFailure.empty())
            Log("process " + std::to_string(status.pid) + " " + status.recordFailure);
        return;
    }
    const std::string failure = FailureText(result);
    // A start that keeps failing the same way at every tick is logged once, not once per tick.
    if (failure.empty() || failure == m_strLastFailure)
        return;
    m_strLastFailure = failure;
    Log("could not start: " + failure);
}

void HeadlessView::LogEnd() {
    const ServerStatus& status = m_record.GetStatus();
    // An end whose time equals the end already logged is skipped, so LogEnd may be called again,
    // as after both NoteEnds and the tick, without logging twice.
    if (!status.lastEnd || status.lastEnd->at == m_loggedEnd)
        return;
    const ServerEnd& end = *status.lastEnd;
    m_loggedEnd = end.at;
    std::string text = "stopped after " + DurationText(end.runTime);
    // A stop asked for is reported as "stopped"; any other end also gets its exit status and the
    // server's last log line, when there is one.
    if (!end.byStop) {
        text = "ended after " + DurationText(end.runTime) + ", " + EndText(end.status);
        if (!end.lastLogLine.empty())
            text += ": " + end.lastLogLine;
    }
    Log(text);
    // Once per end: the delay this end puts before the next start.
    if (const RestartWait& wait = status.restartWait; wait.due)
        Log("ended " + std::to_string(wait.quickEnds) + " times in a row within a minute of starting: next start in " +
            DurationText(wait.delay));
    // With the run name cleared, later lines use the name from the current settings again.
    m_strRunName.clear();
}
