#pragma once

#include "session/SessionView.h"

#include <chrono>
#include <string>

class CSessionSettings;
class EventLog;

// One session as the supervisor without a display shows it: every start, end and failure as a line of the
// event log. A failure that repeats tick after tick is logged once, until the server starts again or the
// failure changes.
class HeadlessView final : public SessionView {
public:
    HeadlessView(EventLog& log, int sessionIndex, const CSessionSettings& record)
        : m_log(log), m_nSessionIndex(sessionIndex), m_record(record) {}

    void ShowSessionName(const std::string& /*name*/) override {}
    void ShowCommandLine(const std::string& line) override { m_strCommandLine = line; }
    // A session found stopped logs its server's end, if there is one not logged yet: before any restart.
    void ShowState(SessionState state) override {
        if (state == SessionState::Stopped)
            LogEnd();
    }
    void ShowStartResult(const StartResult& result) override;

    // Logs the server's end, once, if the record has noticed one since the last call.
    void LogEnd();
    // "session 1 (name): " and the text. While a server runs, and for its end, the name is the one it was
    // started (or taken over) with, whatever a reload has made of the setting since.
    void Log(const std::string& text);
    // A server taken over at start-up runs under the session's name as it stands now.
    void NoteRunning();

private:
    EventLog& m_log;
    int m_nSessionIndex;
    const CSessionSettings& m_record;
    std::string m_strCommandLine;
    std::string m_strLastFailure;
    std::string m_strRunName; // while a server runs, until its end is logged
    std::chrono::system_clock::time_point m_loggedEnd{};
};
