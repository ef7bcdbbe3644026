/*
 * Turns one control-channel request line into calls on a ControlTarget and an answer whose first
 * line is "ok" or "error". Answer splits the request into words and dispatches. The start, stop
 * and restart requests go through StartAnswer, StopAnswer and RestartAnswer. Both status forms
 * collect each session's fields through FieldsOf and format them as lines or as JSON. A restart
 * whose server cannot end at once sets m_restartPending, and ContinueRestarts, called again after
 * stops are carried on, starts that session once it has left Stopping. StopAnswer clears the flag,
 * so a later stop cancels such a restart.
 */
#include "session/ControlCommands.h"

#include "session/Session.h"
#include "session/SessionSettings.h"
#include "session/StatusText.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using SystemTime = std::chrono::system_clock::time_point;

// Ok and Refusal each put the verdict word on a line of its own and then the text, so a successful
// "start 1" may read "ok\nsession 1 started\n".
std::string Ok(const std::string& text) {
    return "ok\n" + text + "\n";
}

std::string Refusal(const std::string& text) {
    return "error\n" + text + "\n";
}

// UTC, so that a script compares times across hosts and daylight saving; standard C++ only.
std::optional<std::string> UtcText(SystemTime at) {
    // A default time point, the clock's epoch, means no time was recorded and reads as absent: "-"
    // in a status line, null in JSON.
    if (at == SystemTime{})
        return std::nullopt;
    // Flooring to seconds drops the fraction, so 10:02:03.9 prints as 10:02:03. Flooring again to
    // days splits the instant into a calendar date and a time of day.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
    const auto days = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{days};
    const std::chrono::hh_mm_ss time{seconds - days};
    // The format gives twenty characters plus the terminator; snprintf cuts rather than overruns
    // if a year had more digits.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return std::string(text);
}

// One session's fields, in the order of the status line.
struct StatusFields {
    // Filled once by FieldsOf and formatted by both status forms, so the lines and the JSON cannot
    // disagree. An empty optional becomes "-" or null, and a pid of 0 stands for no process.
    int session = 0;
    std::string state;
    long pid = 0;
    std::optional<std::string> since;
    int restarts = 0;
    bool autoRestart = false;
    std::optional<std::string> lastEnd;
    std::optional<std::string> lastEndAt;
    int quickEnds = 0;
    std::optional<std::string> nextStart;
    std::string name;
};

// Sets the fields from the session's state and, when there is one, its settings record. Without a
// record only session and state are set, and the rest keep their defaults.
StatusFields FieldsOf(ControlTarget& target, int index) {
    StatusFields fields;
    fields.session = index;
    const Session& session = target.GetSession(index);
    const CSessionSettings* record = session.GetRecord();
    switch (session.GetState()) {
    case SessionState::Running:
        fields.state = "running";
        break;
    case SessionState::Stopping:
        fields.state = "stopping";
        break;
    case SessionState::Stopped:
        fields.state = "stopped";
        break;
    }
    if (record == nullptr)
        return fields;
    const ServerStatus& status = record->GetStatus();
    // Only a stopped session whose record last failed to start reports "failed", which also picks
    // failedAt as its since time below.
    if (session.GetState() == SessionState::Stopped && status.state == ServerState::FailedToStart)
        fields.state = "failed";
    fields.pid = record->HasProcess() ? record->GetProcess().pid : 0;
    // since follows the state: the failure time, the start time while a process exists, and
    // otherwise the time the last run ended.
    if (fields.state == "failed")
        fields.since = UtcText(status.failedAt);
    else if (fields.pid != 0)
        fields.since = UtcText(status.startedAt);
    else if (status.lastEnd)
        fields.since = UtcText(status.lastEnd->at);
    fields.restarts = status.restartCount;
    fields.autoRestart = record->m_nAutoRestart != 0;
    // Our own stop wins over the exit status; otherwise the code or signal number is named, so an
    // exit with code 2 gives "exit:2".
    if (status.lastEnd) {
        const ServerEnd& end = *status.lastEnd;
        if (end.byStop)
            fields.lastEnd = "stopped";
        else if (end.status.kind == platform::ExitStatus::Kind::Exited)
            fields.lastEnd = "exit:" + std::to_string(end.status.value);
        else if (end.status.kind == platform::ExitStatus::Kind::Signalled)
            fields.lastEnd = "signal:" + std::to_string(end.status.value);
        else
            fields.lastEnd = "unknown";
        fields.lastEndAt = UtcText(end.at);
    }
    fields.quickEnds = status.restartWait.quickEnds;
    if (const auto due = session.GetRestartDueAt())
        fields.nextStart = UtcText(*due);
    fields.name = record->m_strSessionName;
    return fields;
}

// A line per session: a name cannot break it into two.
std::string OnOneLine(std::string text) {
    // Each control byte and DEL becomes '?', so a newline in a session name cannot start a second
    // status line; bytes from 0x80 up are kept.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string JsonOrNull(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

// Only a second word of exactly "1" or "2" names a session, so "start 01", "start 3" or "start 1
// now" give nothing and the caller refuses.
std::optional<int> SessionIndex(const std::vector<std::string>& words) {
    if (words.size() != 2 || (words[1] != "1" && words[1] != "2"))
        return std::nullopt;
    return words[1][0] - '0';
}

// The request as the log or a refusal may repeat it: printable, and short.
std::string Quoted(const std::string& request) {
    // Keeps the first 40 bytes and turns control bytes and each byte from 0x80 up into '?', so a
    // cut UTF-8 sequence cannot reach the log. A 50-byte request shows 40 bytes, then "..." inside
    // the quotes.
    constexpr std::size_t kShown = 40;
    std::string shown = OnOneLine(request.substr(0, kShown));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    }
    return "'" + shown + (request.size() > kShown ? "...'" : "'");
}

} // namespace

// Asks FieldsOf for sessions 1 and 2 in turn. Only the name goes through OnOneLine; the other
// fields are built from numbers, fixed words and times.
std::string ControlCommands::StatusLines(ControlTarget& target) {
    std::string out;
    for (int index = 1; index <= 2; ++index) {
        const StatusFields f = FieldsOf(target, index);
        out += "session=" + std::to_string(f.session) + " state=" + f.state +
               " pid=" + (f.pid != 0 ? std::to_string(f.pid) : "-") + " since=" + f.since.value_or("-") +
               " restarts=" + std::to_string(f.restarts) + " auto_restart=" + (f.autoRestart ? "1" : "0") +
               " last_end=" + f.lastEnd.value_or("-") + " last_end_at=" + f.lastEndAt.value_or("-") +
               " quick_ends=" + std::to_string(f.quickEnds) + " next_start=" + f.nextStart.value_or("-") +
               " name=" + OnOneLine(f.name) + "\n";
    }
    return out;
}

// Holds the same fields in the same order as StatusLines, with null for absent values, all on one
// line that ends in a newline.
std::string ControlCommands::StatusJson(ControlTarget& target) {
    std::string out = "{\"sessions\":[";
    for (int index = 1; index <= 2; ++index) {
        const StatusFields f = FieldsOf(target, index);
        if (index > 1)
            out += ",";
        out += "{\"session\":" + std::to_string(f.session) + ",\"state\":" + JsonString(f.state) +
               ",\"pid\":" + (f.pid != 0 ? std::to_string(f.pid) : "null") + ",\"since\":" + JsonOrNull(f.since) +
               ",\"restarts\":" + std::to_string(f.restarts) +
               ",\"auto_restart\":" + (f.autoRestart ? "true" : "false") + ",\"last_end\":" + JsonOrNull(f.lastEnd) +
               ",\"last_end_at\":" + JsonOrNull(f.lastEndAt) + ",\"quick_ends\":" + std::to_string(f.quickEnds) +
               ",\"next_start\":" + JsonOrNull(f.nextStart) + ",\"name\":" + JsonString(f.name) + "}";
    }
    return out + "]}\n";
}

std::string ControlCommands::Answer(const std::string& request) {
    std::vector<std::string> words;
    // Words split at any run of whitespace, so "stop   2" and a trailing carriage return read like
    // "stop 2". Words are compared case for case.
    std::istringstream in(request);
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return Refusal("empty request");
    const std::string& command = words[0];
    // Each command checks its word count, so "status extra" or "reload now" fall through to the
    // unknown-request refusal rather than being half obeyed.
    if (command == "status" && words.size() == 1)
        return "ok\n" + StatusLines(m_target);
    if (command == "status" && words.size() == 2 && words[1] == "--json")
        return "ok\n" + StatusJson(m_target);
    if (command == "reload" && words.size() == 1) {
        m_target.Reload();
        return Ok("reloaded tarnwick.ini");
    }
    if (command == "quit" && words.size() == 1) {
        m_target.Quit();
        return Ok("quitting: ending the servers");
    }
    // The three session commands share one index check, so a missing or bad index gives a refusal
    // that names the command.
    if (command == "start" || command == "stop" || command == "restart") {
        const auto index = SessionIndex(words);
        if (!index)
            return Refusal("'" + command + "' needs a session, 1 or 2");
        if (command == "start")
            return StartAnswer(*index);
        if (command == "stop")
            return StopAnswer(*index);
        return RestartAnswer(*index);
    }
    return Refusal("unknown request " + Quoted(request));
}

// A start is refused while the old server is still ending. Otherwise the target's result becomes a
// sentence, with the process id when the record already shows a process.
std::string ControlCommands::StartAnswer(int index) {
    const std::string name = "session " + std::to_string(index);
    Session& session = m_target.GetSession(index);
    if (session.GetState() == SessionState::Stopping)
        return Refusal(name + " is stopping; start it once it has stopped");
    const StartResult result = m_target.Start(index);
    const CSessionSettings* record = session.GetRecord();
    switch (result.outcome) {
    case StartOutcome::Started:
        if (record != nullptr && record->HasProcess())
            return Ok(name + " started (process " + std::to_string(record->GetProcess().pid) + ")");
        return Ok(name + " started");
    case StartOutcome::AlreadyRunning:
        return Refusal(name + " is running already");
    case StartOutcome::NameEmpty:
        return Refusal(name + " was not started: its session name is empty");
    case StartOutcome::PasswordBlank:
        return Refusal(name + " was not started: its password holds a blank");
    case StartOutcome::FileMissing:
        return Refusal(name + " was not started: cannot open " + result.fileName);
    case StartOutcome::CannotStart:
        return Refusal(name + " was not started: cannot run " + result.fileName +
                       (result.reason.empty() ? std::string() : ": " + result.reason));
    case StartOutcome::PasswordUnknown:
        return Refusal(name + " was not started: " + PasswordUnknownText(result.reason));
    case StartOutcome::Busy:
        return Refusal(name + " was not started: an earlier start's error waits for the operator");
    }
    // Reached only for an outcome the switch above does not list.
    return Refusal(name + " was not started");
}

std::string ControlCommands::StopAnswer(int index) {
    const std::string name = "session " + std::to_string(index);
    Session& session = m_target.GetSession(index);
    // Clearing the flag first lets a stop cancel a restart that is still waiting for its server to
    // end.
    m_restartPending[index - 1] = false;
    if (session.GetState() == SessionState::Stopping)
        return Ok(name + " is stopping already");
    // A stopped session is stopped all the same: its automatic restart goes off, so no tick brings it back.
    const bool running = session.GetState() == SessionState::Running;
    // The state is read again after Stop, because the server may have ended at once, may still be
    // ending, or may still be running, which gives the refusal below.
    m_target.Stop(index);
    if (!running)
        return Ok(name + " was not running; automatic restart is off");
    switch (session.GetState()) {
    case SessionState::Stopping:
        return Ok(name + " is stopping; automatic restart is off");
    case SessionState::Stopped:
        return Ok(name + " stopped; automatic restart is off");
    case SessionState::Running:
        break;
    }
    return Refusal(name + "'s server could not be ended");
}

// A restart leaves automatic restart as it is: the server is asked to end, and started again once it has.
std::string ControlCommands::RestartAnswer(int index) {
    const std::string name = "session " + std::to_string(index);
    Session& session = m_target.GetSession(index);
    // A stopped session is simply started, and so is one that BeginQuit ended at once. One still
    // running after BeginQuit could not be asked to end.
    if (session.GetState() == SessionState::Stopped)
        return StartAnswer(index);
    if (session.GetState() == SessionState::Running)
        session.BeginQuit();
    if (session.GetState() == SessionState::Stopped)
        return StartAnswer(index);
    if (session.GetState() == SessionState::Running)
        return Refusal(name + "'s server could not be ended");
    // The session is left Stopping, and this flag makes ContinueRestarts start it once it has
    // stopped.
    m_restartPending[index - 1] = true;
    return Ok(name + " is stopping and starts again once it has stopped");
}

// Clears a session's flag once the session is no longer Stopping, and starts it only if it is
// Stopped. A session found running again, for example one started by hand, is not started a second
// time.
void ControlCommands::ContinueRestarts() {
    for (int index = 1; index <= 2; ++index) {
        if (!m_restartPending[index - 1])
            continue;
        const SessionState state = m_target.GetSession(index).GetState();
        if (state == SessionState::Stopping)
            continue;
        m_restartPending[index - 1] = false;
        if (state == SessionState::Stopped)
            m_target.Start(index);
    }
}
