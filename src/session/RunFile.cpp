/*
 * Reads and writes one session's entry of the run file, a profile file with a section per session.
 * Parse accepts an entry only when PID, GROUP and START_TIME are whole numbers and EXECUTABLE is
 * set. WriteRunEntry rereads the file, keeps the other section's entry as Parse reads it, and
 * replaces the whole file with a freshly built one.
 */
#include "session/RunFile.h"

#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

#include <charconv>
#include <cstddef>

namespace {

constexpr const char* kSections[] = {"SESSION1", "SESSION2"};
// These are the limits passed to GetText for numbers, for paths, and for the identity texts BOOT
// and DIR.
constexpr std::size_t kNumberLimit = 32;
constexpr std::size_t kPathLimit = 4096;
constexpr std::size_t kIdentityLimit = 128;

// Accepts a text only when all of it is the number, so "42" parses while "42 ", "+42" and an empty
// text give nothing.
template <typename Number> std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

std::optional<RunEntry> Parse(const platform::ProfileFile& file, const std::string& section) {
    const auto number = [&](const char* key) { return file.GetText(section, key, "", kNumberLimit); };
    const auto pid = ParseNumber<long>(number("PID"));
    const auto group = ParseNumber<long>(number("GROUP"));
    const auto startTime = ParseNumber<unsigned long long>(number("START_TIME"));
    const auto started = ParseNumber<long long>(number("STARTED"));
    RunEntry entry;
    entry.executable = file.GetText(section, "EXECUTABLE", "", kPathLimit);
    // Ids 0 and 1 are no server of ours, whatever the file says; signalling them would reach far more.
    if (!pid || *pid <= 1 || !group || *group < 0 || !startTime || entry.executable.empty())
        return std::nullopt;
    entry.pid = *pid;
    entry.group = *group;
    entry.startTime = *startTime;
    // STARTED is optional; when it is missing or not a number, startedAt keeps its default time
    // point.
    if (started)
        entry.startedAt = std::chrono::system_clock::time_point(std::chrono::seconds(*started));
    // Missing in an older record; such a record is read, so that its server can be named, but never taken over.
    entry.session = ParseNumber<long>(number("SESSION")).value_or(0);
    entry.boot = file.GetText(section, "BOOT", "", kIdentityLimit);
    entry.directory = file.GetText(section, "DIR", "", kIdentityLimit);
    entry.program = file.GetText(section, "PROGRAM", "", kPathLimit);
    return entry;
}

void Store(platform::ProfileFile& file, const std::string& section, const RunEntry& entry) {
    // STARTED is stored in whole seconds, so the fraction of a second is lost when the entry is
    // read back.
    const long long started =
        std::chrono::duration_cast<std::chrono::seconds>(entry.startedAt.time_since_epoch()).count();
    file.Set(section, "PID", std::to_string(entry.pid));
    file.Set(section, "GROUP", std::to_string(entry.group));
    file.Set(section, "START_TIME", std::to_string(entry.startTime));
    // Quoted, so that blanks at either end of the path survive the reading.
    file.Set(section, "EXECUTABLE", "\"" + entry.executable + "\"");
    file.Set(section, "STARTED", std::to_string(started));
    file.Set(section, "SESSION", std::to_string(entry.session));
    file.Set(section, "BOOT", entry.boot);
    file.Set(section, "DIR", entry.directory);
    file.Set(section, "PROGRAM", "\"" + entry.program + "\"");
}

} // namespace

std::optional<RunEntry> ReadRunEntry(const std::string& path, const std::string& section) {
    return Parse(platform::ProfileFile::Load(path), section);
}

bool WriteRunEntry(const std::string& path, const std::string& section, const std::optional<RunEntry>& entry) {
    platform::ReadStatus status = platform::ReadStatus::Missing;
    const platform::ProfileFile old = platform::ProfileFile::Load(path, status);
    platform::ProfileFile fresh;
    bool bAny = false;
    // Both sections are rebuilt: the given one from entry, the other from what Parse makes of the
    // old file. An entry there that Parse rejects is therefore dropped by this write.
    for (const std::string other : kSections) {
        const std::optional<RunEntry> kept = other == section ? entry : Parse(old, other);
        if (kept) {
            Store(fresh, other, *kept);
            bAny = true;
        }
    }
    // With no entry to keep and no file before, nothing is made and the write counts as done. A
    // file that existed is still replaced, left empty, when no entry remains.
    if (!bAny && status == platform::ReadStatus::Missing)
        return true;
    // Only Tarnwick makes this file: a link standing in its place is refused, never written through.
    return platform::ReplaceFileContents(path, fresh.Text(), platform::Durability::Cached, platform::Links::Refuse);
}
