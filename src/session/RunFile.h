#pragma once

#include <chrono>
#include <optional>
#include <string>

// <app name>.run beside the INI file: the server each session has running, so that a supervisor started after
// one that was killed takes those servers over rather than starting a second copy beside each. It is
// supervision state, not settings: it is kept even where the settings are only read.
//
// [SESSION1]
// PID=4242
// GROUP=4242
// START_TIME=123456        (since boot, in the system's clock ticks: tells the process from a later one)
// EXECUTABLE="/srv/game/skirmora.exe"
// STARTED=1765610000       (seconds since the epoch, for the status line)
// SESSION=4100             (the session the server runs in)
// BOOT=6f1c...             (the run of the system it started in)
// DIR=2049:131075          (the directory it was started for: a copy of the directory is another one)
// PROGRAM="skirmora.exe"   (APP_FILENAME as it was at the start)
struct RunEntry {
    long pid = 0;
    long group = 0;
    unsigned long long startTime = 0;
    std::string executable;
    std::chrono::system_clock::time_point startedAt{};
    long session = 0;
    std::string boot;
    std::string directory; // empty in a record an older Tarnwick wrote
    std::string program;

    bool operator==(const RunEntry&) const = default;
};

// The section's entry; nothing when there is none or it is not one we could have written.
std::optional<RunEntry> ReadRunEntry(const std::string& path, const std::string& section);

// Replaces the section's entry (removes it, given nothing) and keeps the other sessions' entries. The file is
// replaced whole, so a reader never sees half an entry; it is not flushed to disk, as the servers it names do
// not outlive the system. No file is made to record nothing. False when it could not be written.
bool WriteRunEntry(const std::string& path, const std::string& section, const std::optional<RunEntry>& entry);
