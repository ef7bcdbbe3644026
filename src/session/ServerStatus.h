#pragma once

#include "platform/ExitStatus.h"

#include <chrono>
#include <optional>
#include <string>

// What happened to one session's server, for the status line and the supervisor's log.
enum class ServerState { Stopped, Running, FailedToStart };

// How the last run ended.
struct ServerEnd {
    platform::ExitStatus status;
    bool byStop = false; // ended by us (Stop, or at exit), not on its own
    std::chrono::system_clock::time_point at{};
    std::chrono::milliseconds runTime{0};
    std::string lastLogLine; // the last line the server wrote, cut to fit

    // Ended on its own with anything but exit code 0: a crash, a kill from elsewhere, a refusal to run.
    bool IsFailure() const {
        return !byStop && status.kind != platform::ExitStatus::Kind::Unknown &&
               status != platform::ExitStatus::Exited(0);
    }
};

// Quick ends in a row (runs shorter than a minute) and the wait they put before the next automatic start.
struct RestartWait {
    int quickEnds = 0;
    std::chrono::seconds delay{0};
    // While a delayed restart is pending: when it is due, on the clock the session was given.
    std::optional<std::chrono::steady_clock::time_point> due;
};

struct ServerStatus {
    ServerState state = ServerState::Stopped;
    long pid = 0;                                       // while running
    std::chrono::system_clock::time_point startedAt{};  // of the current or last run
    std::chrono::steady_clock::time_point startedMono{};
    int restartCount = 0; // starts by the supervision tick after an end, since the program started
    std::optional<ServerEnd> lastEnd;
    RestartWait restartWait;
    std::string startFailure; // the reason, while FailedToStart
    std::chrono::system_clock::time_point failedAt{};
    // Why the run file does not name the running server, while it does not: a supervisor started after this one
    // would not take it over, and would start a second copy beside it.
    std::string recordFailure;
    // A server named in the run file at start-up that was not taken over, so left running beside ours, and why.
    std::string leftRunning;

    void NoteStarted(long processId) {
        state = ServerState::Running;
        pid = processId;
        startedAt = std::chrono::system_clock::now();
        startedMono = std::chrono::steady_clock::now();
        startFailure.clear();
    }
    // A server that an earlier supervisor started at `at`.
    void NoteAdopted(long processId, std::chrono::system_clock::time_point at) {
        NoteStarted(processId);
        const auto now = std::chrono::system_clock::now();
        if (at != std::chrono::system_clock::time_point{} && at < now) {
            startedAt = at;
            startedMono -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(now - at);
        }
    }
    void NoteEnded(const platform::ExitStatus& status, bool byStop, std::string lastLogLine) {
        const auto run = std::chrono::steady_clock::now() - startedMono;
        lastEnd = ServerEnd{status, byStop, std::chrono::system_clock::now(),
                            std::chrono::duration_cast<std::chrono::milliseconds>(run), std::move(lastLogLine)};
        state = ServerState::Stopped;
        pid = 0;
    }
    void NoteStartFailed(std::string reason) {
        state = ServerState::FailedToStart;
        pid = 0;
        startFailure = std::move(reason);
        failedAt = std::chrono::system_clock::now();
    }
};
