#include "session/ServerLog.h"

#include "platform/OwnFile.h"
#include "session/ServerStatus.h"
#include "session/StatusText.h"
#include "session/TimeText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The tail read for the last line: more than any line worth showing.
constexpr std::size_t kTailBytes = 8192;

// Our paths are UTF-8; a plain string would be taken in the system's code page on Windows.
std::filesystem::path FileSystemPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string Trim(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    return std::string(line.substr(begin, end - begin));
}

// Control characters (escape sequences of coloured output among them) would garble a status line.
std::string Printable(std::string line) {
    for (char& c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = ' ';
    }
    return line;
}

std::string CutAtCharacter(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    constexpr std::string_view kEllipsis = "...";
    const std::size_t room = maxBytes > kEllipsis.size() ? maxBytes - kEllipsis.size() : 0;
    return std::string(utf8::Cut(text, room)) + std::string(kEllipsis);
}

} // namespace

std::string ServerLog::FileName(int sessionIndex) {
    return sessionIndex == 1 ? "tarnwick-session1.log" : "tarnwick-session2.log";
}

namespace {

// A line of ours starts on a line of its own, even after a server's last words without a newline.
void AppendLine(platform::OwnFile& file, const std::string& line) {
    std::string text;
    std::string last;
    const std::uintmax_t size = file.Size();
    if (size > 0 && file.ReadAt(size - 1, 1, last) && last != "\n")
        text = "\n";
    text += line + '\n';
    // A refused write (a full disk, the file-size limit) loses the line, as it loses the server's own.
    file.Write(text);
}

} // namespace

bool ServerLog::MarkStart(std::chrono::system_clock::time_point when, const std::string& displayCommandLine,
                          std::string& error, std::uintmax_t rotateSize) const {
    platform::OwnFile file;
    if (!file.Open(m_path, platform::OwnFile::Use::Append, error))
        return false;
    if (file.Size() > rotateSize) {
        file.Close();
        std::error_code ec;
        // A failed rename leaves the log growing until a check bounds it; the server still runs.
        std::filesystem::rename(FileSystemPath(m_path), FileSystemPath(m_path + ".1"), ec);
        if (!file.Open(m_path, platform::OwnFile::Use::Append, error))
            return false;
    }
    AppendLine(file, kStartMark + IsoTimeText(when) + " start: " + Trim(displayCommandLine));
    return true;
}

void ServerLog::MarkEnd(const ServerEnd& end) const {
    platform::OwnFile file;
    std::string error;
    if (!file.Open(m_path, platform::OwnFile::Use::Append, error))
        return;
    const std::string how = end.byStop ? "stopped" : EndText(end.status);
    AppendLine(file, kStartMark + IsoTimeText(end.at) + " end: " + how + " after " + DurationText(end.runTime));
}

bool ServerLog::Bound(std::uintmax_t rotateSize) const {
    // One look at the size per check; the file is opened only when there is work.
    std::error_code ec;
    const std::uintmax_t seen = std::filesystem::file_size(FileSystemPath(m_path), ec);
    if (ec || seen <= rotateSize)
        return false;
    platform::OwnFile log;
    platform::OwnFile older;
    std::string error;
    // Where the copy cannot be kept the log is left whole: it grows, but nothing the server said is lost.
    if (!log.Open(m_path, platform::OwnFile::Use::Append, error) ||
        !older.Open(m_path + ".1", platform::OwnFile::Use::Rewrite, error))
        return false;
    // The last part is read until the file stops growing, and the cut comes right after, so that only what the
    // server writes in that instant is lost.
    std::string tail;
    std::uintmax_t read = 0;
    for (int round = 0; round < 4; ++round) {
        const std::uintmax_t end = log.Size();
        if (end <= read)
            break;
        const std::uintmax_t from = std::max(read, end > rotateSize ? end - rotateSize : 0);
        std::string more;
        if (!log.ReadAt(from, static_cast<std::size_t>(end - from), more))
            return false;
        tail = from > read ? std::move(more) : tail + more;
        if (tail.size() > rotateSize)
            tail.erase(0, tail.size() - static_cast<std::size_t>(rotateSize));
        read = end;
    }
    if (read <= rotateSize || !log.Truncate())
        return false;
    if (const std::size_t newline = tail.find('\n'); newline != std::string::npos && newline + 1 < tail.size())
        tail.erase(0, newline + 1);
    older.Write(tail);
    return true;
}

namespace {

enum class Found { Line, OurMark, Nothing };

// The last line of the server in `tail`, stopping at a line of ours.
Found LastServerLine(const std::string& tail, std::string& line) {
    std::size_t end = tail.size();
    while (end > 0) {
        const std::size_t newline = tail.rfind('\n', end - 1);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        line = Trim(Printable(tail.substr(begin, end - begin)));
        if (line.rfind(ServerLog::kStartMark, 0) == 0)
            return Found::OurMark;
        if (!line.empty())
            return Found::Line;
        if (newline == std::string::npos)
            break;
        end = newline;
    }
    return Found::Nothing;
}

// The last `kTailBytes` of a log, and whether that is all of it.
bool ReadTail(const std::string& path, std::string& tail, bool& whole) {
    std::error_code ec;
    if (!std::filesystem::exists(FileSystemPath(path), ec))
        return false;
    platform::OwnFile file;
    std::string error;
    if (!file.Open(path, platform::OwnFile::Use::Append, error))
        return false;
    const std::uintmax_t size = file.Size();
    const std::uintmax_t start = size > kTailBytes ? size - kTailBytes : 0;
    whole = start == 0;
    return file.ReadAt(start, static_cast<std::size_t>(size - start), tail);
}

} // namespace

std::string ServerLog::LastLine(std::size_t maxBytes) const {
    std::string tail;
    std::string line;
    bool whole = false;
    if (!ReadTail(m_path, tail, whole))
        return {};
    Found found = LastServerLine(tail, line);
    // A log emptied by a look while the server ran has its last words in the rotated part.
    if (found == Found::Nothing && whole && ReadTail(m_path + ".1", tail, whole))
        found = LastServerLine(tail, line);
    return found == Found::Line ? CutAtCharacter(std::move(line), maxBytes) : std::string();
}
