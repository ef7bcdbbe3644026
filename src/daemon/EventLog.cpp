#include "daemon/EventLog.h"

#include "session/TimeText.h"

void EventLog::Write(const std::string& line) {
    std::string text;
    if (m_withTime)
        text = IsoTimeText(m_clock()) + ' ';
    // One line per event, whatever the texts hold: a reader splits the log at newlines.
    for (char c : line)
        text += (c == '\n' || c == '\r') ? ' ' : c;
    text += '\n';
    // Written and flushed whole, so lines from a restart storm never interleave or wait in a buffer.
    m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_out.flush();
}
