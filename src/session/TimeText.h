#pragma once

#include <chrono>
#include <string>

// Times and durations as people read them in logs and on the page.

// "2026-12-13T14:01:05+01:00": local time with its offset, in ISO 8601 extended form.
std::string IsoTimeText(std::chrono::system_clock::time_point when);

// "14:01": local hours and minutes.
std::string ClockTimeText(std::chrono::system_clock::time_point when);

// "0.3 s", "45 s", "5 min 02 s", "2 h 05 min", "3 d 4 h": the two largest units that matter.
std::string DurationText(std::chrono::milliseconds duration);

// "less than a minute", "5 min", "2 h 05 min", "3 d 4 h": how long a server has been running, to the minute at
// most, so a line that shows it changes once a minute rather than at every tick.
std::string RunTimeText(std::chrono::milliseconds duration);
