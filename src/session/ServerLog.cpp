#include "session/ServerLog.h"

#include "session/TimeText.h"
#include "text/Utf8.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The tail read for the last line: more than any line worth showing.
constexpr std::streamoff kTailBytes = 8192;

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

bool ServerLog::MarkStart(std::chrono::system_clock::time_point when, const std::string& displayCommandLine,
                          std::uintmax_t rotateSize) const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(m_path, ec);
    if (!ec && size > rotateSize) {
        // A failed rename leaves the log growing until the next start; the server still runs.
        std::filesystem::rename(m_path, m_path + ".1", ec);
    }
    std::ofstream out(m_path, std::ios::binary | std::ios::app);
    out << kStartMark << IsoTimeText(when) << " start: " << Trim(displayCommandLine) << '\n';
    return static_cast<bool>(out.flush());
}

std::string ServerLog::LastLine(std::size_t maxBytes) const {
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    const std::streamoff start = size > kTailBytes ? size - kTailBytes : 0;
    in.seekg(start);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<std::size_t>(in.gcount()));

    std::size_t end = tail.size();
    while (end > 0) {
        const std::size_t newline = tail.rfind('\n', end - 1);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        std::string line = Trim(Printable(tail.substr(begin, end - begin)));
        if (line.rfind(kStartMark, 0) == 0)
            return {}; // nothing after our own start line
        if (!line.empty())
            return CutAtCharacter(std::move(line), maxBytes);
        if (newline == std::string::npos)
            break;
        end = newline;
    }
    return {};
}
