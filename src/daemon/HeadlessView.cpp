#include "daemon/HeadlessView.h"

#include "daemon/EventLog.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"
#include "session/TimeText.h"

namespace {

std::string FailureText(const StartResult& result) {
    switch (result.outcome) {
    case StartOutcome::NameEmpty:
        return "the session name is empty (SESSION_NAME)";
    case StartOutcome::PasswordBlank:
        return "the password holds a blank, which would split it on the server's command line";
    case StartOutcome::FileMissing:
        return "Can not open file: " + result.fileName + ".";
    case StartOutcome::CannotStart:
        return "Can not start file: " + result.fileName + "." + (result.reason.empty() ? "" : " " + result.reason);
    case StartOutcome::Started:
    case StartOutcome::AlreadyRunning:
    case StartOutcome::Busy:
        break;
    }
    return {};
}

} // namespace

void HeadlessView::Log(const std::string& text) {
    std::string line = "session " + std::to_string(m_nSessionIndex);
    if (!m_record.m_strSessionName.empty())
        line += " (" + m_record.m_strSessionName + ")";
    m_log.Write(line + ": " + text);
}

void HeadlessView::ShowStartResult(const StartResult& result) {
    if (result.outcome == StartOutcome::Started) {
        m_strLastFailure.clear();
        const ServerStatus& status = m_record.GetStatus();
        Log("started, process " + std::to_string(status.pid) + ": " + m_strCommandLine);
        if (!status.recordFailure.empty())
            Log("process " + std::to_string(status.pid) + " " + status.recordFailure);
        return;
    }
    const std::string failure = FailureText(result);
    if (failure.empty() || failure == m_strLastFailure)
        return;
    m_strLastFailure = failure;
    Log("could not start: " + failure);
}

void HeadlessView::LogEnd() {
    const ServerStatus& status = m_record.GetStatus();
    if (!status.lastEnd || status.lastEnd->at == m_loggedEnd)
        return;
    const ServerEnd& end = *status.lastEnd;
    m_loggedEnd = end.at;
    if (end.byStop) {
        Log("stopped after " + DurationText(end.runTime));
        return;
    }
    std::string text = "ended after " + DurationText(end.runTime) + ", " + EndText(end.status);
    if (!end.lastLogLine.empty())
        text += ": " + end.lastLogLine;
    Log(text);
    // Once per end: the delay this end puts before the next start.
    if (const RestartWait& wait = status.restartWait; wait.due)
        Log("ended " + std::to_string(wait.quickEnds) + " times in a row within a minute of starting: next start in " +
            DurationText(wait.delay));
}
