#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// One session's server log: the server's standard output and error, appended by the server itself, each
// start marked by one line of ours. At a start, a log that has grown past the limit becomes "<log>.1"
// (replacing the one before), so two files at most, each about the limit, are ever kept.
class ServerLog final {
public:
    static constexpr std::uintmax_t kRotateSize = 1024 * 1024;
    // What a start line begins with; never a line the server is likely to write.
    static constexpr const char* kStartMark = "[tarnwick] ";

    explicit ServerLog(std::string path) : m_path(std::move(path)) {}

    // "tarnwick-session1.log" for session 1, "tarnwick-session2.log" for any other.
    static std::string FileName(int sessionIndex);

    const std::string& Path() const { return m_path; }

    // Rotates the log if it is over `rotateSize`, then appends the start line: the time and the command line
    // as displayed (password masked). False when the line could not be written.
    bool MarkStart(std::chrono::system_clock::time_point when, const std::string& displayCommandLine,
                   std::uintmax_t rotateSize = kRotateSize) const;

    // The last non-empty line the server wrote since its last start, without control characters and cut
    // to `maxBytes` (at a character boundary, "..." marking the cut); empty when it wrote nothing.
    std::string LastLine(std::size_t maxBytes = 200) const;

private:
    std::string m_path;
};
