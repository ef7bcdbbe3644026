#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct ServerEnd;

// One session's server log: the server's standard output and error, appended by the server itself, each
// start and end marked by one line of ours. At a start, a log that has grown past the limit becomes "<log>.1"
// (replacing the one before); while the server runs, each check that finds it past the limit copies its last
// part there and empties it. So two files at most, each about the limit, are ever kept. The log is never
// written through a link, nor when anything but a regular file stands at its name.
class ServerLog final {
public:
    static constexpr std::uintmax_t kRotateSize = 1024 * 1024;
    // What each line of ours begins with; never a line the server is likely to write.
    static constexpr const char* kStartMark = "[tarnwick] ";

    explicit ServerLog(std::string path) : m_path(std::move(path)) {}

    // "tarnwick-session1.log" for session 1, "tarnwick-session2.log" for any other.
    static std::string FileName(int sessionIndex);

    const std::string& Path() const { return m_path; }

    // Rotates the log if it is over `rotateSize`, then appends the start line, on a line of its own: the time
    // and the command line as displayed (password masked). False, with why in `error` (naming the file), when
    // the log cannot be used, so the server must not start; a line the disk refuses is only lost.
    bool MarkStart(std::chrono::system_clock::time_point when, const std::string& displayCommandLine,
                   std::string& error, std::uintmax_t rotateSize = kRotateSize) const;

    // Appends the end line: when, how (exit code, signal, or stopped by us) and after how long it ran.
    void MarkEnd(const ServerEnd& end) const;

    // For a log the server is writing: when it is over `rotateSize`, its last `rotateSize` bytes (from a line's
    // start) replace "<log>.1" and it is emptied. The server appends, so it carries on at the new end; what it
    // writes between the copy and the cut is lost. True when it was rotated.
    bool Bound(std::uintmax_t rotateSize = kRotateSize) const;

    // The last non-empty line the server wrote since its last start, without control characters and cut
    // to `maxBytes` (at a character boundary, "..." marking the cut); empty when it wrote nothing.
    std::string LastLine(std::size_t maxBytes = 200) const;

private:
    std::string m_path;
};
