#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

// The supervisor's account of what happened, one line per event, to standard error. Each line starts with
// the local time in ISO form, unless the journal receives the lines and stamps them itself.
class EventLog final {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    EventLog(std::ostream& out, bool withTime, Clock clock = std::chrono::system_clock::now)
        : m_out(out), m_withTime(withTime), m_clock(std::move(clock)) {}

    void Write(const std::string& line);

private:
    std::ostream& m_out;
    bool m_withTime;
    Clock m_clock;
};
