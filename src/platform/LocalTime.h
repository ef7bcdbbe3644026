#pragma once

#include <chrono>

namespace platform {

// A moment on the local wall clock, with the zone's offset from UTC at that moment.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcOffsetMinutes = 0;
};

LocalTime ToLocalTime(std::chrono::system_clock::time_point when);

} // namespace platform
