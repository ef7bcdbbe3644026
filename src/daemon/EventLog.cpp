#include "daemon/EventLog.h"

#include "session/TimeText.h"
#include "text/Utf8.h"

namespace {

void AppendEscaped(std::string& text, const char* form, unsigned value) {
    static constexpr char kHex[] = "0123456789abcdef";
    text += form;
    text += kHex[(value >> 4) & 0xf];
    text += kHex[value & 0xf];
}

// What the texts hold (a session name, a server's last words) reaches a terminal or the journal: control
// characters, C1 ones among them, would act on the terminal (ESC starts a sequence) or make the journal keep
// the line as an unreadable blob. They are written as escapes, and so is every byte that is not UTF-8.
// Newlines become blanks, so that one event stays one line; a tab stays a tab.
void AppendPrintable(std::string& text, std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            if (c == '\n' || c == '\r')
                text += ' ';
            else if ((c < 0x20 && c != '\t') || c == 0x7f)
                AppendEscaped(text, "\\x", c);
            else
                text += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = utf8::SequenceLength(c);
        const std::string_view sequence = line.substr(i, length);
        if (length == 1 || sequence.size() < length || !utf8::IsValid(sequence)) {
            AppendEscaped(text, "\\x", c);
            ++i;
            continue;
        }
        // U+0080 to U+009F, the C1 controls, are the two bytes C2 80 to C2 9F.
        const auto second = static_cast<unsigned char>(sequence[1]);
        if (c == 0xc2 && second <= 0x9f)
            AppendEscaped(text, "\\u00", second);
        else
            text += sequence;
        i += length;
    }
}

} // namespace

void EventLog::Write(const std::string& line) {
    std::string text;
    if (m_withTime)
        text = IsoTimeText(m_clock()) + ' ';
    AppendPrintable(text, line);
    text += '\n';
    // Written and flushed whole, so lines from a restart storm never interleave or wait in a buffer.
    m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_out.flush();
    // A refused write (a full disk, the file-size limit, a closed reader) loses this line only: the next
    // one is tried again.
    m_out.clear();
}
