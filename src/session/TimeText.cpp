/*
 * Turns clock times and durations into text; clock times go through platform::ToLocalTime, so they
 * follow the local zone. DurationText picks its units by size, and RunTimeText shows whole minutes
 * below an hour and hands longer runs to DurationText.
 */
#include "session/TimeText.h"

#include "platform/LocalTime.h"

#include <cstdio>
#include <cstdlib>

std::string IsoTimeText(std::chrono::system_clock::time_point when) {
    const platform::LocalTime t = platform::ToLocalTime(when);
    // The sign is written on its own, so the magnitude splits cleanly into hours and minutes: an
    // offset of -90 gives "-01:30".
    const int offset = std::abs(t.utcOffsetMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string ClockTimeText(std::chrono::system_clock::time_point when) {
    const platform::LocalTime t = platform::ToLocalTime(when);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

std::string DurationText(std::chrono::milliseconds duration) {
    // Negative durations read as zero.
    const long long ms = duration.count() < 0 ? 0 : duration.count();
    char text[64];
    // Tenths are cut, not rounded: 3456 ms gives "3.4 s".
    if (ms < 10'000) {
        // Tenths show how quickly a server that fails at once gives up.
        std::snprintf(text, sizeof text, "%lld.%lld s", ms / 1000, ms % 1000 / 100);
        return text;
    }
    // From ten seconds on, fractions drop: 125400 ms gives 125 s, "2 min 05 s".
    const long long s = ms / 1000;
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", s);
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    else if (s < 86400)
        std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%lld d %lld h", s / 86400, s % 86400 / 3600);
    return text;
}

std::string RunTimeText(std::chrono::milliseconds duration) {
    const long long s = duration.count() < 0 ? 0 : duration.count() / 1000;
    if (s < 60)
        return "less than a minute";
    // Minutes are cut, not rounded: 179 s gives "2 min".
    if (s < 3600)
        return std::to_string(s / 60) + " min";
    return DurationText(duration);
}
