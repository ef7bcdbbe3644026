#include "session/StatusText.h"

#include "session/TimeText.h"

namespace {

std::string RestartsText(int count) {
    if (count <= 0)
        return {};
    return count == 1 ? ", restarted once" : ", restarted " + std::to_string(count) + " times";
}

// "Ended at 14:01 after 0.3 s, exit code 2" or "Stopped at 14:01 after 5 min 02 s".
std::string EndedText(const ServerEnd& end, bool capital = true) {
    std::string text = std::string(end.byStop ? (capital ? "Stopped" : "stopped") : (capital ? "Ended" : "ended")) +
                       " at " + ClockTimeText(end.at) + " after " + DurationText(end.runTime);
    if (!end.byStop)
        text += ", " + EndText(end.status);
    return text;
}

std::string WithLogLine(std::string text, const ServerEnd& end) {
    if (!end.byStop && !end.lastLogLine.empty())
        text += ": " + end.lastLogLine;
    return text;
}

} // namespace

std::string EndText(const platform::ExitStatus& status) {
    switch (status.kind) {
    case platform::ExitStatus::Kind::Exited:
        return "exit code " + std::to_string(status.value);
    case platform::ExitStatus::Kind::Signalled: {
        const std::string name = platform::SignalName(status.value);
        return "killed by signal " + std::to_string(status.value) + (name.empty() ? "" : " (" + name + ")");
    }
    case platform::ExitStatus::Kind::Unknown:
        break;
    }
    return "exit status unknown";
}

namespace {

// "Ended 5 times within a minute of starting; next start in 1 min 20 s". The restart comes at the first check
// after the delay, so once the delay is over it is said to come at the next check.
std::string WaitText(const RestartWait& wait, std::chrono::steady_clock::time_point now) {
    std::string text = "Ended " + std::to_string(wait.quickEnds) + " times within a minute of starting; next start ";
    const auto left = std::chrono::ceil<std::chrono::seconds>(*wait.due - now);
    if (left.count() <= 0)
        return text + "at the next check";
    return text + "in " + (left.count() < 60 ? std::to_string(left.count()) + " s" : DurationText(left));
}

std::string StateText(const ServerStatus& status, std::chrono::steady_clock::time_point now) {
    switch (status.state) {
    case ServerState::Running: {
        const auto running = std::chrono::duration_cast<std::chrono::milliseconds>(now - status.startedMono);
        std::string text = "Running for " + RunTimeText(running) + " (process " + std::to_string(status.pid) + ")" +
                           RestartsText(status.restartCount);
        // After a restart, why the server went down last time is the news.
        if (status.restartCount > 0 && status.lastEnd && !status.lastEnd->byStop)
            text += WithLogLine("; last one " + EndedText(*status.lastEnd, false), *status.lastEnd);
        return text;
    }
    case ServerState::FailedToStart:
        return "Could not start at " + ClockTimeText(status.failedAt) + ": " + status.startFailure;
    case ServerState::Stopped:
        break;
    }
    if (!status.lastEnd)
        return "Not started";
    if (status.restartWait.due)
        return WithLogLine(WaitText(status.restartWait, now) + "; last one " + EndedText(*status.lastEnd, false),
                           *status.lastEnd);
    return WithLogLine(EndedText(*status.lastEnd) + RestartsText(status.restartCount), *status.lastEnd);
}

} // namespace

std::string StatusText(const ServerStatus& status, std::chrono::steady_clock::time_point now) {
    std::string text = StateText(status, now);
    for (const std::string* note : {&status.recordFailure, &status.leftRunning}) {
        if (!note->empty())
            text += "; " + *note;
    }
    return text;
}

std::string PasswordUnknownText(const std::string& secretError) {
    std::string text = secretError;
    if (!text.empty())
        text += text.back() == '.' ? " " : ". ";
    return text + "The session is not started without its password.";
}

StatusIcon StatusIconFor(const ServerStatus& status) {
    switch (status.state) {
    case ServerState::Running:
        return StatusIcon::Running;
    case ServerState::FailedToStart:
        return StatusIcon::Error;
    case ServerState::Stopped:
        break;
    }
    // A server that keeps ending at once is in trouble, whatever its exit code says.
    if (status.restartWait.due)
        return StatusIcon::Error;
    return status.lastEnd && status.lastEnd->IsFailure() ? StatusIcon::Error : StatusIcon::Stopped;
}
